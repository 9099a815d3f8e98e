#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its SVG. The PNGs are committed, so
# neither building nor packaging needs this; run it after editing the SVG
# (it needs rsvg-convert: apt-get install librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
icons=$here/packaging/icons/hicolor
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert not found (librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/ferolin.svg" \
    -o "$icons/${size}x${size}/apps/ferolin.png"
done
