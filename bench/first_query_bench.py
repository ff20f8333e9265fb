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
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

tree = sys.argv[1] if len(sys.argv) > 1 else "/work/benchtree-1m"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
program = os.environ.get("OVELLE", os.path.join(os.path.dirname(__file__), "..", "build", "ovelle"))


class Session:
    def __init__(self, data):
        env = dict(os.environ, XDG_DATA_HOME=data)
        self.proc = subprocess.Popen([program, "invoke", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, bufsize=1)

    def call(self, cmd, **args):
        """The answer of one call and the seconds it took; events in between are passed over."""
        start = time.perf_counter()
        self.proc.stdin.write(json.dumps({"cmd": cmd, "args": args}) + "\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit(f"ovelle ended during {cmd}")
            answer = json.loads(line)
            if "ok" in answer or "err" in answer or "rejected" in answer:
                break
        seconds = time.perf_counter() - start
        if "ok" not in answer:
            sys.exit(f"{cmd} failed: {line.strip()}")
        return answer["ok"], seconds

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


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
