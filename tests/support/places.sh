# Sourced (POSIX sh) by every script that starts the program or the tests.
#
# use_temp_places ROOT: gives the script, and everything it starts, a home, the XDG folders and the
# data folders (where an installed dictionary would lie) under ROOT, so that nothing it starts
# reads or writes the user's own files, even where the package is installed.
use_temp_places() {
  export HOME="$1/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$1/share"
  # The running copy's lock and socket need a folder of the user's alone.
  chmod 700 "$XDG_RUNTIME_DIR"
  # The system's data folders as they are (icons, themes, MIME types), but for the program's own:
  # no installed dictionary, unless the script installs one itself.
  for folder in $(echo "${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ':' ' '); do
    for entry in "$folder"/* "$folder"/.[!.]*; do
      name="${entry##*/}"
      [ -e "$entry" ] && [ "$name" != cardivex ] && [ ! -e "$1/share/$name" ] && ln -s "$entry" "$1/share/$name"
    done
  done
  export XDG_DATA_DIRS="$1/share"
}

# use_tester_home ROOT DICTIONARY: use_temp_places ROOT, filled as by a tester who installed the
# package and uses the program: DICTIONARY installed under XDG_DATA_DIRS, and a user copy of it,
# the recent and favourite keywords, the settings and the store of derived keys in the home.
use_tester_home() {
  use_temp_places "$1"
  mkdir -p "$XDG_DATA_DIRS/cardivex" "$XDG_DATA_HOME/cardivex" "$XDG_CACHE_HOME/cardivex"
  cp "$2" "$XDG_DATA_DIRS/cardivex/tarot.dll"
  chmod a-w "$XDG_DATA_DIRS/cardivex/tarot.dll"
  cp "$2" "$XDG_DATA_HOME/cardivex/tarot.dll"
  printf 'The Tower\nThe Empress\n' >"$XDG_DATA_HOME/cardivex/history"
  printf 'The Fool\n' >"$XDG_DATA_HOME/cardivex/favourites"
  printf '[Settings]\nKept=by the tester\n' >"$XDG_CONFIG_HOME/cardivex.ini"
  head -c 128 /dev/urandom >"$XDG_CACHE_HOME/cardivex/keys"
  chmod 700 "$XDG_CACHE_HOME/cardivex"
  chmod 600 "$XDG_CACHE_HOME/cardivex/keys"
}

# places_fingerprint ROOT: every name under ROOT with its type, mode and size, and each file's
# checksum: two fingerprints differ when anything under ROOT was made, removed or changed.
places_fingerprint() {
  (cd "$1" && find . -printf '%p %y %m %s %l\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
