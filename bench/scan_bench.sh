#!/usr/bin/env bash
# Times a whole scan of one tree by `ovelle invoke disk_scan` against du, gdu, ncdu (exporting to
# /dev/null) and a bare one-thread listing (find printing every size), side by side in one run:
# first with a warm cache, then cold, with the caches dropped before every run. Prints wall time,
# peak resident memory and ratios to du, the median of the rounds.
#
# usage: bench/scan_bench.sh [TREE] [ROUNDS] [COLD_ROUNDS]
#   TREE         defaults to /work/benchtree-1m; build one with
#                python3 bench/mktree.py TREE --files 1000000
#   ROUNDS       warm rounds of every tool, interleaved (default 3)
#   COLD_ROUNDS  cold rounds (default 1; 0 skips them). Dropping the caches needs root; without
#                it the cold table is left out.
# Empty-folder scans are timed too, so that ovelle's memory per entry leaves out the program's
# own baseline.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-/work/benchtree-1m}
rounds=${2:-3}
cold_rounds=${3:-1}
ovelle=${OVELLE:-build/ovelle}
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 2; }
[ -x "$ovelle" ] || { echo "no program at $ovelle: build it first" >&2; exit 2; }
for tool in gdu ncdu; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (scripts/setup.sh installs it)" >&2; exit 2; }
if [ "$cold_rounds" -gt 0 ] && { [ "$(id -u)" -ne 0 ] || [ ! -w /proc/sys/vm/drop_caches ]; }; then
  echo "not root: the cold table is left out" >&2
  cold_rounds=0
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME=$data
mkdir "$data/empty"
scan_args() { printf '{"target":"%s","snapshotFile":"","snapshotFlag":false}' "$1"; }

# One timed run: /usr/bin/time writes "seconds kilobytes"; every tool prints to /dev/null.
run() {
  local table=$1 name=$2
  shift 2
  [ "$table" = cold ] && { sync; echo 3 >/proc/sys/vm/drop_caches; }
  /usr/bin/time -f "%e %M" -o "$data/time" "$@" >/dev/null 2>&1
  read -r seconds kb <"$data/time"
  echo "$table $name $seconds $kb" >>"$data/results"
}

one_round() {
  local table=$1
  run "$table" du du -sb --apparent-size "$tree"
  run "$table" gdu gdu -n -p -a "$tree"
  run "$table" ncdu ncdu -0 -o /dev/null "$tree"
  run "$table" find find "$tree" -printf '%s\n'
  run "$table" ovelle "$ovelle" invoke disk_scan "$(scan_args "$tree")"
  run "$table" ovelle-empty "$ovelle" invoke disk_scan "$(scan_args "$data/empty")"
}

: >"$data/results"
entries=$(find "$tree" | wc -l)  # also warms the cache
for ((i = 1; i <= rounds; i++)); do
  echo "warm round $i of $rounds" >&2
  one_round warm
done
for ((i = 1; i <= cold_rounds; i++)); do
  echo "cold round $i of $cold_rounds" >&2
  one_round cold
done

echo "tree: $tree, $entries entries; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC')"
python3 - "$data/results" "$entries" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
entries = int(sys.argv[2])
tools = ("ovelle", "du", "gdu", "ncdu", "find")
for table in ("warm", "cold"):
    med = {}
    for name in tools + ("ovelle-empty",):
        runs = [(float(r[2]), int(r[3])) for r in rows if r[0] == table and r[1] == name]
        if runs:
            med[name] = (statistics.median(s for s, _ in runs), statistics.median(k for _, k in runs) / 1024)
    if not med:
        continue
    n = len([r for r in rows if r[0] == table and r[1] == "du"])
    print(f"\n{table} ({'caches dropped before every run, ' if table == 'cold' else ''}median of {n}):")
    print(f"  {'':8} {'wall s':>8} {'× du':>6} {'peak MiB':>9}")
    du = med["du"][0]
    for name in tools:
        s, mib = med[name]
        print(f"  {name:8} {s:8.2f} {s / du:6.2f} {mib:9.1f}")
    if "ovelle-empty" in med:
        per_entry = (med["ovelle"][1] - med["ovelle-empty"][1]) * 1024 * 1024 / entries
        print(f"  ovelle memory: {per_entry:.1f} bytes per entry above an empty folder's {med['ovelle-empty'][1]:.1f} MiB")
PY
