#!/usr/bin/env bash
# Renders the SVG sources in svg/ to the PNGs the program loads (Qt's SVG module is not a
# dependency). Page icons also get a white "-on" twin for the checked page button.
# Run after editing an SVG: app/resources/icons/render.sh (needs rsvg-convert, librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
accent='#1565c0'
checkable=(connect call message contact)
for source in svg/*.svg; do
  name=$(basename "$source" .svg)
  size=64
  [ "$name" = k2760 ] && size=256
  case "$name" in prompt-*) size=96 ;; esac
  rsvg-convert -w "$size" -h "$size" -o "$name.png" "$source"
done
for name in "${checkable[@]}"; do
  sed "s/$accent/#ffffff/g" "svg/$name.svg" | rsvg-convert -w 64 -h 64 -o "$name-on.png"
done
