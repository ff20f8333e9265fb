#!/usr/bin/env python3
"""Scans a folder and saves it through `ovelle invoke -`, timing the save as a caller sees it.

usage: invoke_save.py OVELLE TREE_FOLDER [--repeat R]

Prints the best wall time and the best processor time (user + system, all threads of the
program) of the saves, in seconds, and the number of rows in the file written. Exits with 3 when
the program cannot scan yet.
"""
import argparse, json, os, sqlite3, subprocess, sys, tempfile, time


def call(proc, cmd, args):
    proc.stdin.write(json.dumps({"cmd": cmd, "args": args}) + "\n")
    proc.stdin.flush()
    while True:
        answer = json.loads(proc.stdout.readline())
        if "event" not in answer:
            return answer


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("ovelle")
    ap.add_argument("tree")
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, XDG_DATA_HOME=data)
        proc = subprocess.Popen([a.ovelle, "invoke", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                text=True, env=env)
        scanned = call(proc, "disk_scan", {"target": a.tree, "snapshotFile": "", "snapshotFlag": False})
        if "ok" not in scanned:
            print(f"scan not available: {scanned}", file=sys.stderr)
            sys.exit(3)
        folder = os.path.join(data, "dev.ovelle.app", "tempsnapshot")
        best = best_cpu = None
        for _ in range(a.repeat):
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
            start, start_cpu = time.perf_counter(), cpu_seconds(proc.pid)
            saved = call(proc, "write_current_tree", {"selectedDisk": a.tree.rstrip("/") + "/"})
            took, took_cpu = time.perf_counter() - start, cpu_seconds(proc.pid) - start_cpu
            if "ok" not in saved:
                print(f"save failed: {saved}", file=sys.stderr)
                sys.exit(1)
            best = took if best is None else min(best, took)
            best_cpu = took_cpu if best_cpu is None else min(best_cpu, took_cpu)
        proc.stdin.close()
        proc.wait()
        (name,) = [n for n in os.listdir(folder) if n.endswith(".db")]
        con = sqlite3.connect(f"file:{os.path.join(folder, name)}?mode=ro", uri=True)
        rows = con.execute("SELECT count(*) FROM snapshot").fetchone()[0]
        con.close()
        print(f"{best:.3f} {best_cpu:.3f} {rows}")


if __name__ == "__main__":
    main()
