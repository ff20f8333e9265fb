#!/usr/bin/env bash
# Sets everything up, then runs every test suite of the project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

(cd build && ctest --output-on-failure -j"$(nproc)")
# The Windows build under Wine, and compared with the Linux build above.
scripts/windows.sh
scripts/package_test.sh build
if [ -f frontend/package.json ]; then (cd frontend && npm test); fi
if [ -f e2e/package.json ]; then (cd e2e && npm test); fi
# A minute each of fuzzing the call reader and dispatcher, and the snapshot readers.
scripts/fuzz.sh 60
