#!/usr/bin/env bash
# Draws the program's icon (a light-cyan sticky note, a blue pin, the letters "DPI") and writes
# it as app/icon/quillfen.png and as the 93 x 93, 24-bit, fully opaque app/icon/quillfen.ico
# that the program embeds. Needs ImageMagick, the Liberation fonts and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/app/icon"
serif=/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf

convert -size 93x93 xc:'#f4f4f4' \
  -fill '#b0b0b0' -draw 'polygon 10,14 88,12 86,90 12,88' \
  -fill '#bff7f7' -stroke '#7fcfd4' -strokewidth 1 -draw 'polygon 6,10 84,8 82,86 8,84' \
  -stroke none -fill '#a6e9ee' -draw 'polygon 60,84 82,62 82,86' \
  -fill '#1c3fbf' -draw 'circle 45,11 45,3' \
  -fill '#6f8cff' -draw 'circle 43,9 43,6' \
  -fill black -font "$serif" -pointsize 34 -annotate +10+62 'DPI' \
  -type TrueColor "$out/quillfen.png"
python3 "$root/tools/png_to_ico24.py" "$out/quillfen.png" "$out/quillfen.ico"
