#!/usr/bin/env python3
"""Prints one table, action by size, from the JSON that bench_lookup, bench_update and
bench_startup write, and bench_access and bench_fulltext when given: the median, the fastest and
slowest repetition, the floor measured in the same run and the ratio to it. Times are in milliseconds,
memory in megabytes.

    report.py LOOKUP_JSON UPDATE_JSON STARTUP_JSON [ACCESS_JSON] [FULLTEXT_JSON]
"""
import json
import sys

# Each action's floor: the least any program pays for the same work.
FLOORS = {
    "DisplayNoMatch": "FloorDisplay",
    "DisplayLastRow": "FloorDisplay",
    "PrefixAll": "FloorSearch",
    "PrefixNone": "FloorSearch",
    "SubstringAll": "FloorSearch",
    "SubstringNone": "FloorSearch",
    "Fill": "FloorFill",
    "Suggest": "FloorSuggest",
    "WordsOne": "FloorWordsOne",
    "WordsSeveral": "FloorWordsSeveral",
    "WordsAll": "FloorWordsAll",
    "Merge": "FloorMerge",
    "RowByRowScan": "FloorMerge",
    "ImportAccess": "FloorImportAccess",
    "ReadAccess": "FloorImportAccess",
    "Search": "FloorQuery",
    "SearchShown": "FloorShown",
}


def aggregates(path):
    """{(action, size): {"median": ms, "min": ms, "max": ms}} of a google-benchmark JSON file."""
    table = {}
    with open(path) as file:
        for run in json.load(file)["benchmarks"]:
            if run.get("run_type") != "aggregate":
                continue
            action, size = run["run_name"].split("/")[:2]
            table.setdefault((action.removeprefix("BM_"), int(size)), {})[run["aggregate_name"]] = run["real_time"]
    return table


def timed_rows(table):
    for (action, size), stats in sorted(table.items()):
        if action.startswith("Floor"):
            continue
        floor = table.get((FLOORS.get(action), size), {}).get("median")
        yield action, size, stats["median"], (stats["min"], stats["max"]), floor


def startup_rows(path):
    """The program beside a bare web view: to the window shown, to its list holding every keyword
    (beside the bare view shown), to the page loaded, and the peak memory at each."""
    with open(path) as file:
        runs = [run for run in json.load(file)["benchmarks"] if "cardivex_shown_ms" in run]
    bare_mark = {"shown": "shown", "listed": "shown", "loaded": "loaded"}
    for run in sorted(runs, key=lambda run: int(run["run_name"].split("/")[1])):
        size = int(run["run_name"].split("/")[1])
        for mark, bare in bare_mark.items():
            program = f"cardivex_{mark}"
            yield (f"Start-{mark}", size, run[program + "_ms"],
                   (run[program + "_min_ms"], run[program + "_max_ms"]), run[f"bare_{bare}_ms"])
        for mark, bare in bare_mark.items():
            yield (f"PeakMB-{mark}", size, run[f"cardivex_{mark}_peak_MB"], None, run[f"bare_{bare}_peak_MB"])


def number(value):
    return "-" if value is None else f"{value:.3g}" if value < 10 else f"{value:.1f}"


def main(lookup, update, startup, *others):
    rows = [*timed_rows(aggregates(lookup)), *timed_rows(aggregates(update)), *startup_rows(startup)]
    for other in others:
        rows += timed_rows(aggregates(other))
    lines = [("action", "size", "median", "min-max", "floor", "ratio")]
    for action, size, median, spread, floor in rows:
        lines.append((action, str(size), number(median),
                      "-" if spread is None else f"{number(spread[0])}-{number(spread[1])}",
                      number(floor), number(median / floor) if floor else "-"))
    widths = [max(len(line[column]) for line in lines) for column in range(len(lines[0]))]
    for line in lines:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
