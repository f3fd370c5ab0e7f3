#!/usr/bin/env python3
"""Reads the text fields of one running program as a screen reader moving by word does: for each
field shown, the word at a few offsets and the line at its end, with the time each answer took.
Prints one JSON object per field. Usage: atspi_text.py <process id> <offset>..."""
import json
import sys
import time

import pyatspi

TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}
BOUNDARIES = {"word": pyatspi.TEXT_BOUNDARY_WORD_START, "line": pyatspi.TEXT_BOUNDARY_LINE_START}


def fields(node):
    states = node.getState()
    if node.getRole() in TEXT_ROLES and states.contains(pyatspi.STATE_SHOWING):
        yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from fields(child)


def answer(text, offset, boundary):
    started = time.monotonic()
    piece, start, end = text.getTextAtOffset(offset, BOUNDARIES[boundary])
    return {"offset": offset, "boundary": boundary, "text": piece, "start": start, "end": end,
            "seconds": time.monotonic() - started}


def read(field, offsets):
    text = field.queryText()
    length = text.characterCount
    answers = [answer(text, offset, "word") for offset in offsets + [text.caretOffset, length]]
    answers.append(answer(text, length, "line"))
    return {"name": field.name or "", "focused": field.getState().contains(pyatspi.STATE_FOCUSED),
            "caret": text.caretOffset, "length": length, "answers": answers}


def main():
    pid = int(sys.argv[1])
    offsets = [int(offset) for offset in sys.argv[2:]]
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            for field in fields(application):
                print(json.dumps(read(field, offsets)), flush=True)
            return 0
    print("no accessible application with process id %d" % pid, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
