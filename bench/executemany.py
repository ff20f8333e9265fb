#!/usr/bin/env python3
"""The yardstick for a snapshot save: a minimal bulk insert of N rows into the snapshot table.

usage: executemany.py ROWS [--ids random|sequential] [--repeat R]

One connection, the same PRAGMA batch and table as a snapshot, one transaction, one
executemany. Prints the best wall time and the best processor time (user + system) of R runs,
in seconds. Row values are built before the clock starts: only opening, inserting, committing
and closing are timed, as in the save.
"""
import argparse, os, random, sqlite3, tempfile, time

PRAGMAS = "PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;PRAGMA cache_size = 10000;"
TABLE = ("CREATE TABLE IF NOT EXISTS snapshot (id INTEGER PRIMARY KEY, size INTEGER NOT NULL, "
         "dir_flag INTEGER NOT NULL, sub_folder_count INTEGER DEFAULT 0, "
         "sub_file_count INTEGER DEFAULT 0, parent_id INTEGER)")
INSERT = ("INSERT OR REPLACE INTO snapshot (id, size, dir_flag, sub_folder_count, sub_file_count, "
          "parent_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")


def rows(n, ids):
    rnd = random.Random(420)
    if ids == "random":  # path hashes: spread over the whole signed 64-bit range
        seen = set()
        while len(seen) < n:
            seen.add(rnd.getrandbits(64) - (1 << 63))
        keys = list(seen)
        rnd.shuffle(keys)
    else:
        keys = range(1, n + 1)
    return [(k, rnd.randrange(1 << 20), i % 4 == 0, 8, 20, k ^ 1) for i, k in enumerate(keys)]


def one_run(data):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "R_202501010000_1.db")
        start, start_cpu = time.perf_counter(), time.process_time()
        con = sqlite3.connect(path, isolation_level=None)
        con.executescript(PRAGMAS)
        con.execute(TABLE)
        con.execute("BEGIN DEFERRED")
        con.executemany(INSERT, data)
        con.execute("COMMIT")
        con.close()
        return time.perf_counter() - start, time.process_time() - start_cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rows", type=int)
    ap.add_argument("--ids", choices=["random", "sequential"], default="random")
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    data = rows(a.rows, a.ids)
    runs = [one_run(data) for _ in range(a.repeat)]
    print(f"{min(w for w, _ in runs):.3f} {min(c for _, c in runs):.3f}")


if __name__ == "__main__":
    main()
