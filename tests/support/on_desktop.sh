#!/bin/sh
# Runs a test program on a virtual 1280x900 display of its own with a window manager (openbox),
# as a desktop user has: frames, maximising and keyboard focus come from the window manager.
# The program starts once the window manager has taken the display.
exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" sh -c '
  ready=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready" & manager=$!
  while [ ! -e "$ready" ]; do sleep 0.1; done
  rm -f "$ready"
  "$@"; status=$?
  kill $manager
  exit $status' on_desktop "$@"
