#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/ and runs each for SECONDS (default 60) on a copy
# of its corpus in the repository; prints how many inputs each tried. A crash fails.
#   call_fuzzer      call lines through the call reader into the dispatcher
#   snapshot_fuzzer  snapshot files, crafted and damaged, through the snapshot readers
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOVELLE_FUZZ=ON -DOVELLE_PAGE_DIR="$PWD/backend/tests/page" "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target call_fuzzer snapshot_fuzzer -j2

run() {
  local fuzzer=$1 corpus=$2 max_len=$3
  local work log runs
  work="$(mktemp -d)"
  log="$(mktemp)"
  # New inputs go to a scratch copy: the corpus in the repository stays small.
  cp "$corpus"/* "$work/"
  if ! "build-fuzz/backend/$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 "$work" 2>"$log"; then
    tail -50 "$log"
    rm -rf "$work" "$log"
    exit 1
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
  rm -rf "$work" "$log"
  echo "$fuzzer: ${runs} inputs tried in ${seconds} s, no crash"
}
run call_fuzzer backend/fuzz/corpus 4096
run snapshot_fuzzer backend/fuzz/snapshot_corpus 2048
