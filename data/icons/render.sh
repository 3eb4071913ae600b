#!/usr/bin/env bash
# Renders the program's icon (app/resources/icons/svg/k2760.svg, also installed as the scalable
# icon) to the PNG sizes of the hicolor theme that desktops look for first. Run after editing the
# SVG: data/icons/render.sh (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
source=../../app/resources/icons/svg/k2760.svg
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" -o "hicolor/${size}x${size}/apps/k2760.png" "$source"
done
