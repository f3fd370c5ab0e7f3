#!/bin/sh
# Runs a test program on a desktop of its own (see support/on_desktop.sh) with a private session
# bus, on which the accessibility bus is started before the program, which then finds it as a
# desktop's program does. Its windows are read through AT-SPI as a screen reader reads them.
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../support/on_desktop.sh" dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || exit 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$@"' on_bus "$@"
