#!/usr/bin/env python3
"""Prints what a screen reader is told by one running program, as it is told: one JSON object a
line for each notification shown (a screen reader speaks it) and each object that takes the focus,
with its role and name. Prints "ready" once it listens. Runs until killed.
Usage: atspi_events.py <process id>"""
import json
import sys

import pyatspi


def report(kind, node):
    print(json.dumps({"event": kind, "role": node.getRoleName(), "name": node.name or ""}), flush=True)


def main():
    pid = int(sys.argv[1])

    def heard(event):
        source = event.source
        try:
            if source is None or source.get_process_id() != pid or event.detail1 != 1:
                return
            if event.type.endswith("showing") and source.getRole() == pyatspi.ROLE_NOTIFICATION:
                report("notification", source)
            elif event.type.endswith("focused"):
                report("focus", source)
        except Exception:  # an object gone before it was read is no news
            pass

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing", "object:state-changed:focused")
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    sys.exit(main())
