#!/usr/bin/env bash
# Sets everything up, then starts the program (the window, or the local server without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/ovelle "$@"
