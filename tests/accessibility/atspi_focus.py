#!/usr/bin/env python3
"""Listens, as a screen reader does, for what takes the focus in one running program, and prints
each object that gains it as a JSON object: its role and name. Prints "ready" once the program
reports to it, and ends at the first "document web" that gains the focus or after <seconds>.
Usage: atspi_focus.py <process id> <seconds>"""
import json
import sys

import pyatspi
from gi.repository import GLib


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])

    def gained(event):
        if not event.detail1 or event.source.get_process_id() != pid:
            return
        role = event.source.getRoleName()
        print(json.dumps({"role": role, "name": event.source.name or ""}), flush=True)
        if role == "document web":
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(gained, "object:state-changed:focused")
    # A question answered by the program after the listener is registered: the program has heard
    # of the listener by then, so the events that follow reach it.
    application = application_of(pid)
    if application is None:
        print("no accessible application with process id %d" % pid, file=sys.stderr)
        return 1
    application.name
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
