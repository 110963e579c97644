#!/usr/bin/env bash
# The terminal mode against the tools a user would reach for: quillfen --sizes, ImageMagick's
# `identify -ping -format '%w %h\n'` and `exiftool -fast2 -ImageSize`, each run once over a
# folder of phone-sized pictures (4032 x 3024) made here: 2000 JPEGs with EXIF (orientation,
# camera, date and a thumbnail, as a phone writes them), 2000 PNGs, 2000 TIFFs, 2000 WebPs, and
# 2000 of the four together. The cache is warmed first; each time is the median of RUNS runs
# and includes starting the process. Prints a Markdown table; then a second one, per format, of
# COUNT small pictures (256 x 256) of each other format that the program reads, side by side with
# `identify -ping`, `exiftool -fast2` and the npm package image-size (1.x, installed into the work
# folder with npm, each file read with its synchronous call in one node process), when npm is
# there. BigTIFF is written by tiffcp -8, HEIC by heif-enc.
# Usage: bench/sizes.sh BUILD_DIR [RUNS] [COUNT]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-5}
count=${3:-2000}
# identify -ping decodes a WebP whole (about 90 ms for one this size): it is timed on this many.
webp_count_for_identify=100

source "$(dirname "$0")/../scripts/deps.sh"
install_missing_packages "${BENCH_PACKAGES[@]}"

program=$build/app/quillfen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
convert -size 4032x3024 xc:gray70 -quality 85 base.jpg
convert -size 160x120 xc:gray70 thumbnail.jpg
exiftool -q -overwrite_original -n -Orientation=6 -Make=Quillfen -Model=Bench \
  -DateTimeOriginal='2024:06:01 12:30:00' '-ThumbnailImage<=thumbnail.jpg' base.jpg
convert -size 4032x3024 xc:gray70 base.png
convert -size 4032x3024 xc:gray70 -compress zip base.tif
convert -size 4032x3024 xc:gray70 base.webp
for kind in jpg png tif webp; do
  mkdir "$kind"
  for ((i = 1; i <= count; i++)); do cp "base.$kind" "$(printf '%s/IMG_%05d.%s' "$kind" "$i" "$kind")"; done
done
mkdir all
for ((i = 1; i <= count; i++)); do
  kinds=(jpg png tif webp)
  kind=${kinds[i % 4]}
  cp "base.$kind" "$(printf 'all/IMG_%05d.%s' "$i" "$kind")"
done
mkdir webp-few
cp $(ls webp/* | head -n "$webp_count_for_identify") webp-few/
cat */* >/dev/null

# The median wall-clock time of RUNS runs of a command, in seconds, after one run to warm up.
median_seconds() {
  "$@" >/dev/null 2>&1
  local times=() start end
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.3f", t[int((NR + 1) / 2)] / 1e9}'
}

quillfen() { "$program" --sizes --tsv "$1"; }
identify_ping() { identify -ping -format '%w %h\n' "$1"/*; }
exiftool_fast() { exiftool -fast2 -ImageSize "$1"; }

cell() {  # seconds, files
  awk -v s="$1" -v n="$2" 'BEGIN {printf "%.3f s (%.0f files/s)", s, n / s}'
}

echo "| pictures | quillfen --sizes | identify -ping | exiftool -fast2 | quillfen against identify |"
echo "|---|---|---|---|---|"
for set in "jpg:JPEG with EXIF" "png:PNG" "tif:TIFF" "webp:WebP" "all:the four together"; do
  folder=${set%%:*}
  name=${set#*:}
  ours=$(median_seconds quillfen "$folder")
  identify_folder=$folder identify_files=$count
  if [ "$folder" == webp ]; then
    identify_folder=webp-few identify_files=$webp_count_for_identify
  fi
  if [ "$folder" == all ]; then
    theirs="" identify_cell="not timed (its WebPs)" ratio=""
  else
    theirs=$(median_seconds identify_ping "$identify_folder")
    identify_cell=$(cell "$theirs" "$identify_files")
    [ "$identify_files" != "$count" ] && identify_cell="$identify_cell, on $identify_files"
    ratio=$(awk -v a="$ours" -v b="$theirs" -v n="$count" -v m="$identify_files" \
      'BEGIN {printf "%.1f x", (n / a) / (m / b)}')
  fi
  exif=$(median_seconds exiftool_fast "$folder")
  echo "| $count $name | $(cell "$ours" "$count") | $identify_cell | $(cell "$exif" "$count") | $ratio |"
done
# The other formats, small, per format.
small_formats=(gif bmp ico tga ppm pam xbm psd bigtiff heic svg jxl)
image_size=""
if command -v npm >/dev/null 2>&1 &&
  npm install --silent --no-audit --no-fund --prefix "$work/npm" image-size@1 >/dev/null 2>&1; then
  image_size=$work/npm/node_modules/image-size
  cat >"$work/image_size.js" <<'JS'
const sizeOf = require(process.argv[2]);
const fs = require("fs");
const path = require("path");
for (const name of fs.readdirSync(process.argv[3]).sort()) {
  const size = sizeOf(path.join(process.argv[3], name));
  process.stdout.write(`${size.width} ${size.height}\n`);
}
JS
fi
for kind in "${small_formats[@]}"; do
  case "$kind" in
    svg) printf '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256"><rect width="256" height="256" fill="gray"/></svg>\n' >"small.$kind" ;;
    jxl) convert -size 256x256 xc:gray70 small-jxl.png && cjxl small-jxl.png small.jxl >/dev/null 2>&1 ;;
    bigtiff) convert -size 256x256 gradient:gray70-white small-classic.tif && tiffcp -8 small-classic.tif small.bigtiff ;;
    heic) convert -size 256x256 gradient:gray70-white small-heic.png && heif-enc -q 50 small-heic.png -o small.heic >/dev/null 2>&1 ;;
    psd) convert -size 256x256 gradient:gray70-white small.psd ;;
    *) convert -size 256x256 xc:gray70 "small.$kind" ;;
  esac
  mkdir "small-$kind"
  # exiftool passes over the files of a folder whose names do not end as a format's.
  suffix=${kind/bigtiff/tif}
  for ((i = 1; i <= count; i++)); do cp "small.$kind" "$(printf 'small-%s/IMG_%05d.%s' "$kind" "$i" "$suffix")"; done
done
cat small-*/* >/dev/null
image_size_run() { node "$work/image_size.js" "$image_size" "$1"; }
echo
echo "| $count pictures of 256 x 256 | quillfen --sizes | identify -ping | exiftool -fast2 | image-size (npm) |"
echo "|---|---|---|---|---|"
for kind in "${small_formats[@]}"; do
  folder=small-$kind
  ours=$(median_seconds quillfen "$folder")
  identify_cell="does not read it"
  if identify -ping "small.$kind" >/dev/null 2>&1; then
    identify_cell=$(cell "$(median_seconds identify_ping "$folder")" "$count")
  fi
  exiftool_cell="does not read it"
  if [ "$(exiftool -fast2 -s3 -ImageSize "small.$kind" 2>/dev/null)" == "256x256" ] ||
    [ "$(exiftool -fast2 -s3 -ImageSize "small.$kind" 2>/dev/null)" == "256 256" ]; then
    exiftool_cell=$(cell "$(median_seconds exiftool_fast "$folder")" "$count")
  fi
  if [ -n "$image_size" ] && image_size_run "$folder" >/dev/null 2>&1; then
    npm_cell=$(cell "$(median_seconds image_size_run "$folder")" "$count")
  else
    npm_cell="does not read it"
  fi
  echo "| ${kind^^} | $(cell "$ours" "$count") | $identify_cell | $exiftool_cell | $npm_cell |"
done

one=$(median_seconds quillfen jpg/IMG_00001.jpg)
version=$(median_seconds "$program" --version)
echo
echo "One JPEG: $one s; \`quillfen --version\`: $version s; $(ldd "$program" | wc -l) libraries loaded."
