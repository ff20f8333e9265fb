#!/usr/bin/env python3
"""Start-up of command line calls: `ovelle invoke greet` and `ovelle snapshots`, for each program
given (an older build first, say, and this one), run in turn so that both see the same machine.

    python3 bench/cli_start_bench.py [--rounds N] OVELLE [OVELLE ...]

Per program and command: median and fastest wall time, median processor time (user + system;
it moves less than wall time on a busy machine), median peak memory (as /usr/bin/time -v
reports it: a child spawned straight from Python would count Python's own pages, which it shares
until its exec) and how many shared objects the run loads (ld.so's own count, LD_DEBUG=files). The data folder is a scratch one holding one small snapshot.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

COMMANDS = {
    "invoke greet": ["invoke", "greet", '{"name":"bench"}'],
    "snapshots": ["snapshots"],
}


def run_once(argv, env):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(argv, env):
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + argv, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        return int(out.read().split()[-1])


def loaded_objects(argv, env):
    debug = dict(env, LD_DEBUG="files")
    err = subprocess.run(argv, env=debug, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    return sum(1 for line in err.splitlines() if "generating link map" in line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, XDG_DATA_HOME=data)
        tree = os.path.join(data, "tree")
        os.makedirs(os.path.join(tree, "sub"))
        with open(os.path.join(tree, "sub", "file"), "wb") as f:
            f.write(b"x" * 5000)
        subprocess.run([programs[-1], "scan", tree, "--save"], env=env, check=True, stdout=subprocess.DEVNULL)
        print(f"{'':16} {'program':40} {'median ms':>9} {'min ms':>7} {'cpu ms':>7} {'peak MiB':>8} {'objects':>7}")
        for name, words in COMMANDS.items():
            runs = {p: [] for p in programs}
            for p in programs:  # warm the page cache for each program
                run_once([p] + words, env)
            for _ in range(args.rounds):
                for p in programs:
                    runs[p].append(run_once([p] + words, env))
            for p in programs:
                walls = [w for w, _ in runs[p]]
                cpu = statistics.median(c for _, c in runs[p])
                peak = statistics.median(peak_kib([p] + words, env) for _ in range(5)) / 1024
                shown = p if len(p) <= 40 else "..." + p[-37:]
                print(f"{name:16} {shown:40} {statistics.median(walls) * 1000:9.1f} {min(walls) * 1000:7.1f} {cpu * 1000:7.1f} "
                      f"{peak:8.1f} {loaded_objects([p] + words, env):7}")


if __name__ == "__main__":
    main()
