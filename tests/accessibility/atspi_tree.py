#!/usr/bin/env python3
"""Prints the accessibility tree of one running program, as a screen reader reads it through
AT-SPI: one JSON object per node, depth first. Usage: atspi_tree.py <process id>"""
import json
import sys

import pyatspi

MAX_NODES = 5000


def states_of(node):
    states = node.getState()
    return {
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "visible": states.contains(pyatspi.STATE_VISIBLE),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
    }


def extents_of(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        return None


def walk(node, path, printed):
    if printed[0] >= MAX_NODES:
        return
    printed[0] += 1
    role = node.getRoleName()
    record = {"role": role, "name": node.name or "", "children": node.childCount, "path": path}
    record.update(states_of(node))
    record["extents"] = extents_of(node)
    print(json.dumps(record), flush=True)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, path + [role], printed)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            walk(application, [], [0])
            return 0
    print("no accessible application with process id %d" % pid, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
