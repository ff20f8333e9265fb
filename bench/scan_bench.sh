#!/usr/bin/env bash
# Times a whole scan of one tree by `ovelle invoke disk_scan` against `du` and `gdu`, side by
# side in one run with a warm cache, and reports wall time, peak resident memory and ratios.
#
# usage: bench/scan_bench.sh [TREE] [ROUNDS]
#   TREE    defaults to /work/benchtree-1m; build one with
#           python3 bench/mktree.py TREE --files 1000000
#   ROUNDS  rounds of the three tools, interleaved (default 3); the median is reported
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-/work/benchtree-1m}
rounds=${2:-3}
ovelle=${OVELLE:-build/ovelle}
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 2; }
[ -x "$ovelle" ] || { echo "no program at $ovelle: build it first" >&2; exit 2; }
command -v gdu >/dev/null || { echo "gdu is missing (scripts/setup.sh installs it)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (scripts/setup.sh installs it)" >&2; exit 2; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME=$data
args=$(printf '{"target":"%s","snapshotFile":"","snapshotFlag":false}' "$tree")

# name → command; each prints only to /dev/null, /usr/bin/time writes "seconds kilobytes".
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$data/time" "$@" >/dev/null 2>&1
  read -r seconds kb <"$data/time"
  echo "$name $seconds $kb" >>"$data/results"
}

echo "warming the cache..." >&2
du -sb --apparent-size "$tree" >/dev/null
: >"$data/results"
for ((i = 1; i <= rounds; i++)); do
  echo "round $i of $rounds" >&2
  run du du -sb --apparent-size "$tree"
  run gdu gdu -n -p -a "$tree"
  run ovelle "$ovelle" invoke disk_scan "$args"
done

echo "tree: $tree ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
echo "every round:"
sort -k1,1 -s "$data/results" | awk '{printf "  %-7s %7.2f s %8.1f MiB\n", $1, $2, $3 / 1024}'
python3 - "$data/results" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
med = {}
for name in ("du", "gdu", "ovelle"):
    secs = [float(r[1]) for r in rows if r[0] == name]
    kb = [int(r[2]) for r in rows if r[0] == name]
    med[name] = (statistics.median(secs), statistics.median(kb) / 1024)
print("median:")
for name, (s, mib) in med.items():
    print(f"  {name:7} {s:7.2f} s {mib:8.1f} MiB")
print(f"ovelle / du time:  {med['ovelle'][0] / med['du'][0]:.2f} (target at most 0.60)")
print(f"ovelle / gdu time: {med['ovelle'][0] / med['gdu'][0]:.2f}")
print(f"ovelle peak: {med['ovelle'][1]:.1f} MiB (target under 250), gdu peak: {med['gdu'][1]:.1f} MiB")
PY
