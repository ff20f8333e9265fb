#!/usr/bin/env python3
""""Compare with" from the results against today's compared rescan, through `ovelle invoke -` as
the page calls them.

    python3 bench/compare_with_bench.py [TREE] [ROUNDS]

One session scans TREE (default /work/benchtree-1m) and saves it. Each round starts a fresh
session (nothing of the snapshot read yet) that scans the tree plainly, the tree on screen, and
then, side by side:
  - "Compare with": `compare_current_tree` with the snapshot, then the root's compared listing
    (compact, as the page asks), which is what the page waits for after the choice;
  - the compared rescan: `disk_scan` compared with the snapshot, then the same listing.
Prints each step and each total, the median of the rounds. The program is build/ovelle unless
OVELLE names another; its data folder is a temporary one.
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
        query = dict(pathList=[], snapshotFlag=True, prevSnapshotFilePath=stem, compact=True)
        figures = {name: [] for name in ("plain scan (the tree on screen)", "compare_current_tree", "  + first compared query",
                                         "Compare with, in all", "compared rescan (disk_scan)", "  + first compared query ",
                                         "compared rescan, in all")}
        walks = []
        for i in range(rounds):
            print(f"round {i + 1} of {rounds}", file=sys.stderr)
            s = Session(data)
            figures["plain scan (the tree on screen)"].append(s.call("disk_scan", target=tree, snapshotFile="", snapshotFlag=False)[1])
            attach = s.call("compare_current_tree", snapshot=stem)[1]
            first = s.call("query_new_dir_object", **query)[1]
            walks.append(s.call("get_scan_counts")[0]["walks"])
            figures["compare_current_tree"].append(attach)
            figures["  + first compared query"].append(first)
            figures["Compare with, in all"].append(attach + first)
            s.close()
            # The rescan in a fresh process too, so neither finds the other's rows read.
            s = Session(data)
            rescan = s.call("disk_scan", target=tree, snapshotFile=stem, snapshotFlag=True)[1]
            first = s.call("query_new_dir_object", **query)[1]
            figures["compared rescan (disk_scan)"].append(rescan)
            figures["  + first compared query "].append(first)
            figures["compared rescan, in all"].append(rescan + first)
            s.close()
    print(f"tree: {tree}; {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; median of {rounds} rounds; "
          f"walks per Compare-with session: {sorted(set(walks))} (the plain scan only)")
    for name, values in figures.items():
        print(f"{name:34} {statistics.median(values) * 1000:9.1f} ms   (runs: {', '.join(f'{v * 1000:.1f}' for v in values)})")


main()
