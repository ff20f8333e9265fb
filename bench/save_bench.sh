#!/usr/bin/env bash
# How long a snapshot save takes, next to a minimal Python bulk insert of as many rows.
#
#   bench/save_bench.sh TREE_FOLDER
#
# Build a large folder first, for example with mktree.py --files 1000000 (1.4 million entries).
# Figures, in seconds, all from this one run:
#   - the save through `ovelle invoke -` after a scan of the folder (once the scan exists),
#   - the save in-process (write_current_tree on the folder read by the benchmark itself),
#   - Python's sqlite3 executemany of the same number of rows, ids random (as path hashes are)
#     and ids ascending (the most favourable order for it), same table, same PRAGMA batch.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: bench/save_bench.sh TREE_FOLDER}
tree=$(realpath "$tree")

cmake -S . -B build >/dev/null
cmake --build build -j2 --target ovelle snapshot_save_bench >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/backend/snapshot_save_bench --benchmark_out="$out" --benchmark_out_format=json "$tree" >&2
read -r inprocess walkorder rows < <(python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "min"}
pick = lambda prefix: next(b for n, b in runs.items() if n.startswith(prefix))
save, walk = pick("BM_WriteCurrentTree"), pick("BM_SaveInWalkOrder")
print(f'{save["real_time"] / 1000:.3f} {walk["real_time"] / 1000:.3f} {int(save["rows"])}')
PY
)

endtoend=""
if result=$(python3 bench/invoke_save.py build/ovelle "$tree"); then
  read -r endtoend e2e_rows <<<"$result"
  [ "$e2e_rows" = "$rows" ] || echo "note: the scan gave $e2e_rows rows, the benchmark's own reading $rows" >&2
fi

py_random=$(python3 bench/executemany.py "$rows" --ids random)
py_sequential=$(python3 bench/executemany.py "$rows" --ids sequential)

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
echo "rows                                  $rows"
[ -n "$endtoend" ] && echo "save through ovelle invoke            ${endtoend} s   (x$(ratio "$endtoend" "$py_random") random, x$(ratio "$endtoend" "$py_sequential") ascending)"
echo "save in-process (rows in id order)    ${inprocess} s   (x$(ratio "$inprocess" "$py_random") random, x$(ratio "$inprocess" "$py_sequential") ascending)"
echo "same rows in walk order, for contrast ${walkorder} s"
echo "python executemany, ids random        ${py_random} s"
echo "python executemany, ids ascending     ${py_sequential} s"
