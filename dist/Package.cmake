# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs.
set(CPACK_PACKAGE_NAME cardivex)
set(CPACK_PACKAGE_VENDOR Cardivex)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop dictionary of tarot terms")
# Debian wants the long description in lines of at most 80 characters; CPack indents each line
# and puts the summary above it.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Cardivex lists the keywords of a tarot dictionary, searches them, and shows"
  "the web page that explains each one in an embedded browser."
  ""
  "The package also holds cardivex-dict, which makes, dumps and checks"
  "dictionary and update files.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.cardivex.com/")
set(CPACK_PACKAGE_CONTACT "Cardivex <support@cardivex.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The library dependencies come from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolbar's pictures are drawn by Qt's SVG image plugin, and a Wayland session without
# XWayland needs Qt's Wayland platform plugin; the program loads both rather than links them, so no
# library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-wayland")
set(CPACK_GENERATOR DEB)
include(CPack)
