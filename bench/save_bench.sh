#!/usr/bin/env bash
# How long a snapshot save takes, next to a minimal Python bulk insert of as many rows.
#
#   bench/save_bench.sh TREE_FOLDER
#
# Build a large folder first, for example with mktree.py --files 1000000 (1.4 million entries).
# Figures, in seconds, all from this one run, each the best of several:
#   - the save through `ovelle invoke -` after a scan of the folder (when the scan is built),
#   - the save in-process (write_current_tree on the folder read by the benchmark itself),
#   - the same rows saved without names and times, and the file size of both,
#   - Python's sqlite3 executemany of the same number of rows, ids random (as path hashes are)
#     and ids ascending (the most favourable order for it), same table, same PRAGMA batch.
# Wall time is what a user waits; processor time (user + system) moves less when other work
# shares the machine, so both are shown, with the ratio of the save to each Python figure.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: bench/save_bench.sh TREE_FOLDER}
tree=$(realpath "$tree")

cmake -S . -B build >/dev/null
cmake --build build -j2 --target ovelle snapshot_save_bench >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/backend/snapshot_save_bench --benchmark_out="$out" --benchmark_out_format=json "$tree" >&2
read -r inprocess inprocess_cpu walkorder rows bare bare_cpu named_bytes bare_bytes < <(python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "min"}
pick = lambda prefix: next(b for n, b in runs.items() if n.startswith(prefix))
save, walk, bare = pick("BM_WriteCurrentTree"), pick("BM_SaveInWalkOrder"), pick("BM_SaveWithoutNames")
print(f'{save["real_time"] / 1000:.3f} {save["cpu_time"] / 1000:.3f} {walk["real_time"] / 1000:.3f} {int(save["rows"])} '
      f'{bare["real_time"] / 1000:.3f} {bare["cpu_time"] / 1000:.3f} {int(save["file_bytes"])} {int(bare["file_bytes"])}')
PY
)

endtoend=""
if result=$(python3 bench/invoke_save.py build/ovelle "$tree"); then
  read -r endtoend endtoend_cpu e2e_rows <<<"$result"
  [ "$e2e_rows" = "$rows" ] || echo "note: the scan gave $e2e_rows rows, the benchmark's own reading $rows" >&2
fi

read -r py_random py_random_cpu < <(python3 bench/executemany.py "$rows" --ids random)
read -r py_ascending py_ascending_cpu < <(python3 bench/executemany.py "$rows" --ids sequential)

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
line() {  # label wall cpu
  printf '%-36s wall %6s s  cpu %6s s' "$1" "$2" "$3"
  [ -n "${4:-}" ] && printf '   vs Python ascending: wall x%s cpu x%s, random: wall x%s cpu x%s' \
    "$(ratio "$2" "$py_ascending")" "$(ratio "$3" "$py_ascending_cpu")" "$(ratio "$2" "$py_random")" "$(ratio "$3" "$py_random_cpu")"
  echo
}
echo "rows: $rows"
[ -n "$endtoend" ] && line "save through ovelle invoke" "$endtoend" "$endtoend_cpu" ratios
line "save in-process (rows in id order)" "$inprocess" "$inprocess_cpu" ratios
echo "same rows in walk order, for contrast wall $(printf '%6s' "$walkorder") s"
line "save without names and times" "$bare" "$bare_cpu"
echo "names and times cost: wall x$(ratio "$inprocess" "$bare") cpu x$(ratio "$inprocess_cpu" "$bare_cpu");" \
  "file $((named_bytes / 1048576)) MiB with them, $((bare_bytes / 1048576)) MiB without"
line "python executemany, ids ascending" "$py_ascending" "$py_ascending_cpu"
line "python executemany, ids random" "$py_random" "$py_random_cpu"
