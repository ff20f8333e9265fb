#!/usr/bin/env bash
# Builds the call fuzzer with clang in build-fuzz/ and runs it for SECONDS (default 60) on a
# copy of the corpus in the repository; prints how many inputs it tried. A crash fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOVELLE_FUZZ=ON -DOVELLE_PAGE_DIR="$PWD/backend/tests/page" "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target call_fuzzer -j2

work="$(mktemp -d)"
log="$(mktemp)"
trap 'rm -rf "$work" "$log"' EXIT
# New inputs go to the first folder, a scratch copy: the corpus in the repository stays small.
cp backend/fuzz/corpus/* "$work/"
build-fuzz/backend/call_fuzzer -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$work" \
  2>"$log" || { tail -50 "$log"; exit 1; }
runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
echo "call fuzzer: ${runs} inputs tried in ${seconds} s, no crash"
