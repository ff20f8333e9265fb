#!/usr/bin/env python3
"""Time of the first compared directory query after a compared scan has answered, through
`ovelle invoke -` as the page would call it.

    python3 bench/first_query_bench.py [TREE] [ROUNDS]

One session scans TREE (default /work/benchtree-1m) and saves it. Each round then starts a fresh
session (nothing of the snapshot read yet), scans the tree plainly, scans it again compared with
that snapshot and, as soon as the scan answers, asks for the root's listing with the comparison
(compact, as the page asks), then for it once more. Prints the scan's time without and with the
comparison, the first and the second compared query, each the median of the rounds.
The program is build/ovelle unless OVELLE names another; its data folder is a temporary one.
"""
import os
import statistics
import sys
import tempfile

from invoke_session import Session

tree = sys.argv[1] if len(sys.argv) > 1 else "/work/benchtree-1m"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3


def main():
    with tempfile.TemporaryDirectory() as data:
        s = Session(data)
        s.call("disk_scan", target=tree, snapshotFile="", snapshotFlag=False)
        s.call("write_current_tree", selectedDisk=tree)
        folder, _ = s.call("get_snapshot_storage_path")
        s.close()
        stems = [name[:-3] for name in os.listdir(folder) if name.endswith(".db")]
        if len(stems) != 1:
            sys.exit(f"expected one snapshot in {folder}, found {stems}")
        stem = stems[0]
        figures = {"plain scan": [], "compared scan": [], "first compared query": [], "second compared query": []}
        query = dict(pathList=[], snapshotFlag=True, prevSnapshotFilePath=stem, compact=True)
        for i in range(rounds):
            print(f"round {i + 1} of {rounds}", file=sys.stderr)
            s = Session(data)
            figures["plain scan"].append(s.call("disk_scan", target=tree, snapshotFile="", snapshotFlag=False)[1])
            figures["compared scan"].append(s.call("disk_scan", target=tree, snapshotFile=stem, snapshotFlag=True)[1])
            figures["first compared query"].append(s.call("query_new_dir_object", **query)[1])
            figures["second compared query"].append(s.call("query_new_dir_object", **query)[1])
            s.close()
    print(f"tree: {tree}; {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; median of {rounds} rounds")
    for name, values in figures.items():
        print(f"{name:24} {statistics.median(values) * 1000:9.1f} ms   (runs: {', '.join(f'{v * 1000:.1f}' for v in values)})")


main()
