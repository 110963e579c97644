#!/usr/bin/env bash
# The sizes that `quillfen --sizes` gives on the pictures that Debian's packages ship, against the
# formats' own tools (rsvg-convert, jxlinfo, identify -ping): installs the packages (about 1 GB:
# wallpapers, icon themes, clip art, game data, X bitmaps, GIMP's data) and the tools, then prints
# a Markdown table per format (scripts/picture_corpus.py). Not part of the test command.
# Usage: scripts/picture_corpus.sh BUILD_DIR [FOLDER...]
set -euo pipefail
here=$(dirname "$0")
build=$(realpath "$1")
shift
source "$here/deps.sh"
install_missing_packages "${CORPUS_PACKAGES[@]}"
# By default every picture that the machine's packages put under /usr/share, and the X bitmaps
# (about 50 000 files, 19 000 of them SVG: under ten minutes on two quiet cores).
if [ $# -eq 0 ]; then
  set -- /usr/share /usr/include/X11/bitmaps
fi
folders=()
for folder in "$@"; do
  [ -d "$folder" ] && folders+=("$folder")
done
python3 "$here/picture_corpus.py" "$build/app/quillfen" "${folders[@]}"
