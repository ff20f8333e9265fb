#!/usr/bin/env python3
"""`forecast_path` across many snapshots of a large tree, through `ovelle invoke -`.

    python3 bench/forecast_bench.py SNAPSHOT_FILE [COUNT] [ROUNDS]

SNAPSHOT_FILE is a snapshot of a large tree (e.g. of /work/benchtree-1m, saved by
`ovelle scan TREE --save`). COUNT (default 400) names of it, one a day back from now, are made in
a temporary snapshot folder as hard links: the forecast reads one row and the info record of each,
so the cost is that of COUNT real snapshots of the tree (warm page cache), without COUNT copies of
the file on the disk. As the links share one info record, every point has one time and the fit
itself is trivial: the figure is the reading. Prints the forecast of the tree's root and of a
folder two levels down, each the median of ROUNDS calls in one process (the first call apart).
"""
import os
import sqlite3
import statistics
import sys
import tempfile
import time

from invoke_session import Session

source = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5


def main():
    con = sqlite3.connect(f"file:{source}?mode=ro", uri=True)
    root = con.execute("SELECT root_path FROM snapshot_info").fetchone()[0]
    con.close()
    letter, _, size = os.path.basename(source)[:-3].split("_")
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(source))) as data:
        folder = os.path.join(data, "dev.ovelle.app", "tempsnapshot")
        os.makedirs(folder)
        now = time.time()
        for i in range(count):
            stamp = time.strftime("%Y%m%d%H%M", time.localtime(now - i * 86400))
            os.link(source, os.path.join(folder, f"{letter}_{stamp}_{size}.db"))
        s = Session(data)
        deeper = os.path.join(root, sorted(os.listdir(root))[0])
        deeper = os.path.join(deeper, sorted(os.listdir(deeper))[0])
        print(f"{count} snapshots of {root}; {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f}; median of {rounds} calls after the first")
        for path in (root, deeper):
            answer, first = s.call("forecast_path", absolutePath=path)
            times = [s.call("forecast_path", absolutePath=path)[1] for _ in range(rounds)]
            print(f"{path:40} points {len(answer['points']):4}   first {first * 1000:8.1f} ms   "
                  f"then {statistics.median(times) * 1000:8.1f} ms   (runs: {', '.join(f'{t * 1000:.0f}' for t in times)})")
        s.close()


main()
