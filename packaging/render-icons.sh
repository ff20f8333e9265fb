#!/usr/bin/env bash
# Renders the program's icon (frontend/public/ovelle.svg) at the usual theme sizes into
# packaging/icons/. Run after changing the logo; the PNGs are kept in the repository so that a
# build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" frontend/public/ovelle.svg -o "packaging/icons/${size}x${size}/ovelle.png"
done
