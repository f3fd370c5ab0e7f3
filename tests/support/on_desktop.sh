#!/bin/sh
# Runs a test program on a virtual 1280x900 display of its own with a window manager (openbox),
# as a desktop user has: frames, maximising and keyboard focus come from the window manager.
# The program starts once the window manager has taken the display. Both, and what the program
# starts, get a home and XDG folders of their own (see places.sh).
export CARDIVEX_PLACES_SH="$(cd "$(dirname "$0")" && pwd)/places.sh"
exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" sh -c '
  places=$(mktemp -d)
  . "$CARDIVEX_PLACES_SH"
  use_temp_places "$places"
  ready=$(mktemp -u)
  mkfifo -m 600 "$ready"
  openbox --sm-disable --startup "dd if=/dev/null of=$ready status=none" & manager=$!
  # Opening the pipe blocks until the window manager, having taken the display, opens its end.
  cat "$ready"
  rm -f "$ready"
  "$@"; status=$?
  kill $manager
  wait $manager
  rm -rf "$places"
  exit $status' on_desktop "$@"
