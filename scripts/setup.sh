#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine and builds it.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ pkg-config libsqlite3-dev libxxhash-dev nlohmann-json3-dev libgtk-3-dev
  libwebkit2gtk-4.1-dev libcpp-httplib-dev zlib1g-dev libgtest-dev libbenchmark-dev
  libcli11-dev chromium xvfb xauth x11-utils openbox xdotool imagemagick sqlite3 gdu ncdu time clang libclang-rt-dev
  dpkg-dev file desktop-file-utils postgresql libpq-dev libzstd-dev lintian ccache)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

for dir in frontend e2e; do
  if [ -f "$dir/package-lock.json" ]; then (cd "$dir" && npm ci --no-audit --no-fund); fi
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
