#!/usr/bin/env python3
""""Compare with" with and without the read started when the menu opens, through `ovelle invoke -`.

    python3 bench/compare_read_ahead_bench.py STEM_FOLDER_DATA STEM [ROUNDS] [THINK_SECONDS...]

DATA is an XDG_DATA_HOME whose snapshot folder holds STEM (a snapshot of a large tree, e.g. saved
with `XDG_DATA_HOME=DATA ovelle scan /work/benchtree-1m --save`). Each round, in fresh processes:
the snapshot is opened as the tree on screen (`open_snapshot`), then
  - cold: `compare_current_tree` with STEM, then the root's compared listing;
  - read ahead, for each THINK (default 0.5 and 1.0 s): `prepare_comparison` as the menu opens,
    THINK seconds of a person choosing, then the same two calls, timed from the choice.
With OVELLE_BEFORE naming an older build, its cold comparison runs beside them too.
Prints the medians of the rounds.
"""
import os
import statistics
import sys
import time

import invoke_session
from invoke_session import Session

data, stem = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
thinks = [float(t) for t in sys.argv[4:]] or [0.5, 1.0]
query = dict(pathList=[], snapshotFlag=True, prevSnapshotFilePath=stem, compact=True)


def compare(program, think=None):
    invoke_session.program = program
    s = Session(data)
    s.call("open_snapshot", snapshot=stem)
    if think is not None:
        s.call("prepare_comparison", snapshot=stem)
        time.sleep(think)
    attach = s.call("compare_current_tree", snapshot=stem)[1]
    first = s.call("query_new_dir_object", **query)[1]
    s.close()
    return attach + first


def main():
    now = invoke_session.program
    before = os.environ.get("OVELLE_BEFORE")
    arms = ([("before: cold", before, None)] if before else []) + [("cold", now, None)]
    arms += [(f"read ahead, chosen {t:g} s after the menu opened", now, t) for t in thinks]
    figures = {name: [] for name, _, _ in arms}
    for i in range(rounds):
        print(f"round {i + 1} of {rounds}", file=sys.stderr)
        for name, program, think in arms:
            figures[name].append(compare(program, think))
    print(f"snapshot {stem}; {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; median of {rounds} rounds; "
          "time from the choice to the root's compared listing")
    for name, values in figures.items():
        print(f"{name:46} {statistics.median(values) * 1000:8.1f} ms   (runs: {', '.join(f'{v * 1000:.0f}' for v in values)})")


main()
