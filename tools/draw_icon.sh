#!/usr/bin/env bash
# Draws the program's icon (a light-cyan sticky note, a blue pin, the letters "DPI") and writes
# app/icon/quillfen.ico, the 93 x 93, 24-bit, fully opaque icon that the program embeds, with
# app/icon/quillfen.png, and the desktop theme's sizes under data/icons/hicolor.
# Needs ImageMagick, the Liberation fonts and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serif=/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf

# The picture on a 93-unit square, drawn SCALE times larger.
draw() {  # scale, output
  local s=$1
  convert -size $((93 * s))x$((93 * s)) xc:'#f4f4f4' \
    -draw "scale $s,$s fill #b0b0b0 polygon 10,14 88,12 86,90 12,88" \
    -draw "scale $s,$s fill #bff7f7 stroke #7fcfd4 stroke-width 1 polygon 6,10 84,8 82,86 8,84" \
    -draw "scale $s,$s fill #a6e9ee polygon 60,84 82,62 82,86" \
    -draw "scale $s,$s fill #1c3fbf circle 45,11 45,3" \
    -draw "scale $s,$s fill #6f8cff circle 43,9 43,6" \
    -fill black -font "$serif" -pointsize $((34 * s)) -annotate +$((10 * s))+$((62 * s)) 'DPI' \
    -type TrueColor "$2"
}

draw 1 "$root/app/icon/quillfen.png"
python3 "$root/tools/png_to_ico24.py" "$root/app/icon/quillfen.png" "$root/app/icon/quillfen.ico"

large=$(mktemp --suffix=.png)
draw 8 "$large"
for size in 16 22 24 32 48 64 128 256; do
  dir="$root/data/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  convert "$large" -filter Lanczos -resize ${size}x${size} -strip "$dir/org.quillfen.Quillfen.png"
done
rm -f "$large"
