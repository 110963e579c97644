#!/usr/bin/env bash
# One file's start, side by side: `quillfen --sizes` (the one command, which runs the terminal
# mode's own program in its place; callgrind loses the count of what a process did before it
# ran another in its place, so the one command's own part is counted on a copy that finds no
# program to run, and added), that program on its own (quillfen-sizes, linked with GLib and
# the picture readers only), the same mode inside the window's program (linked with GTK, as the
# one command was before it ran a program of each mode's own), and ImageMagick's
# `identify -ping`. Each reads one phone-sized JPEG made here. Counted in instructions by
# callgrind (a program that another runs in its place included), which a busy machine does not
# change, and timed: the median wall-clock time of RUNS runs after one to warm up.
# Prints a Markdown table.
# Usage: bench/sizes_start.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-50}
program=$build/app/quillfen
modes=$(dirname "$(find "$build/lib" -name quillfen-sizes -type f | head -n 1)")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 4032x3024 xc:gray70 -quality 85 "$work/photo.jpg"

instructions() {
  rm -f "$work"/callgrind.*
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/callgrind.%p" \
    "$@" >/dev/null 2>&1
  cat "$work"/callgrind.* | awk '/^totals:/ {sum += $2} END {print sum}'
}

median_ms() {
  "$@" >/dev/null 2>&1
  local times=() start end
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.2f", t[int((NR + 1) / 2)] / 1e6}'
}

lean_instructions=$(instructions "$modes/quillfen-sizes" --sizes "$work/photo.jpg")
mkdir "$work/alone"
cp "$program" "$work/alone/quillfen"
command_instructions=$(instructions "$work/alone/quillfen" --sizes "$work/photo.jpg")
echo "| one JPEG | instructions | against the lean program | median time |"
echo "|---|---|---|---|"
row() {  # name, instructions added, command...
  local name=$1 added=$2
  shift 2
  local count
  count=$(($(instructions "$@") + added))
  awk -v n="$name" -v c="$count" -v l="$lean_instructions" -v t="$(median_ms "$@")" \
    'BEGIN {printf "| %s | %.2f million | %.2f x | %s ms |\n", n, c / 1e6, c / l, t}'
}
row "quillfen --sizes" "$command_instructions" "$program" --sizes "$work/photo.jpg"
row "quillfen-sizes (the lean program)" 0 "$modes/quillfen-sizes" --sizes "$work/photo.jpg"
row "the mode inside the GTK program (as before)" 0 "$modes/quillfen-window" --sizes "$work/photo.jpg"
row "identify -ping" 0 identify -ping -format '%w %h\n' "$work/photo.jpg"
