#!/usr/bin/env python3
"""What a snapshot save adds to a scan, and what the file takes, for one or more builds.

usage: bench/save_memory_bench.py TREE ROUNDS OVELLE [OVELLE...]

For each build in turn, ROUNDS times, interleaved: `ovelle scan TREE` and `ovelle scan TREE
--save`, each in a fresh process with an empty data folder, under /usr/bin/time -v. Prints for
each build the median peak memory of both, the save's extra bytes per entry, the median wall
time of both (the save's own time is the difference) and the snapshot's bytes per entry. Give an
older build first for "before".
"""
import os, re, shutil, sqlite3, statistics, subprocess, sys, tempfile

def run(ovelle, tree, save):
    data = tempfile.mkdtemp(prefix="ovelle-savemem-")
    try:
        env = dict(os.environ, XDG_DATA_HOME=data, HOME=data)
        cmd = ["/usr/bin/time", "-v", ovelle, "scan", tree] + (["--save"] if save else [])
        p = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if p.returncode != 0:
            sys.exit(f"{' '.join(cmd)} failed:\n{p.stderr}")
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1)) * 1024
        m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", p.stderr)
        wall = int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
        size = entries = None
        if save:
            for root, _, files in os.walk(data):
                for f in files:
                    if f.endswith(".db"):
                        path = os.path.join(root, f)
                        size = os.path.getsize(path)
                        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
                        entries = db.execute("SELECT count(*) FROM snapshot").fetchone()[0]
                        db.close()
        return rss, wall, size, entries
    finally:
        shutil.rmtree(data, ignore_errors=True)

def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    tree, rounds, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    got = {b: {"scan": [], "save": []} for b in builds}
    for _ in range(rounds):
        for b in builds:
            got[b]["scan"].append(run(b, tree, False))
            got[b]["save"].append(run(b, tree, True))
    print(f"{'build':40} {'scan MiB':>9} {'+save MiB':>10} {'extra B/entry':>14} {'scan s':>7} {'+save s':>8} {'file B/entry':>13}")
    for b in builds:
        scan, save = got[b]["scan"], got[b]["save"]
        entries = save[0][3]
        rss0 = statistics.median(r[0] for r in scan)
        rss1 = statistics.median(r[0] for r in save)
        t0 = statistics.median(r[1] for r in scan)
        t1 = statistics.median(r[1] for r in save)
        print(f"{b:40} {rss0 / 2**20:9.1f} {rss1 / 2**20:10.1f} {(rss1 - rss0) / entries:14.1f} {t0:7.2f} {t1:8.2f} "
              f"{save[0][2] / entries:13.1f}")
    print(f"entries: {entries}")

if __name__ == "__main__":
    main()
