#!/usr/bin/env bash
# Installs the build into a DESTDIR as a packager would, validates the desktop files, asks the
# installed programs for their version without a display, and checks the .deb's file list and,
# with lintian, the .deb itself.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$here/../support/places.sh"
use_temp_places "$work/places"
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
installed=(
  bin/cardivex
  bin/cardivex-dict
  share/cardivex/tarot.dll
  share/applications/com.cardivex.Cardivex.desktop
  share/metainfo/com.cardivex.Cardivex.metainfo.xml
  share/icons/hicolor/scalable/apps/com.cardivex.Cardivex.svg
  share/man/man1/cardivex.1.gz
  share/man/man1/cardivex-dict.1.gz
  share/doc/cardivex/copyright
  share/doc/cardivex/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  installed+=("share/icons/hicolor/${size}x${size}/apps/com.cardivex.Cardivex.png")
done
for file in "${installed[@]}"; do
  [ -f "$root/$file" ] || fail "not installed: $file"
done
for size in 16 48 256; do
  [ "$(identify -format '%wx%h' "$root/share/icons/hicolor/${size}x${size}/apps/com.cardivex.Cardivex.png")" = "${size}x${size}" ] ||
    fail "the ${size} px icon has another size"
done

desktop-file-validate "$root/share/applications/com.cardivex.Cardivex.desktop"
appstreamcli validate --no-net "$root/share/metainfo/com.cardivex.Cardivex.metainfo.xml"

# No display at all: --help and --version answer before the program looks for one.
for program in cardivex cardivex-dict; do
  version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$program" --version)"
  [ "$version" = "$program 1.10" ] || fail "$program --version said: $version"
done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/cardivex" --help | grep -q -- '--version' ||
  fail "cardivex --help does not name --version"

# The package holds what the install put in place, under /usr, with its library dependencies.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/cardivex_1.10_*.deb)"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./##' | sort >"$work/in-package"
for file in "${installed[@]}"; do
  grep -qx "usr/$file" "$work/in-package" || fail "not in the package: usr/$file"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6webenginewidgets6 libsqlcipher0 libmdb3 libxapian30 libc6 libqt6svg6 qt6-wayland; do
  [[ "$depends" == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
# Debian's own checker finds no error and nothing it warns of.
if command -v lintian >/dev/null; then
  tags="$(lintian "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)"
  [ -z "$tags" ] || fail "lintian: $tags"
fi
echo "install, desktop files and package: fine"
