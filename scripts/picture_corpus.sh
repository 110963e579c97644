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
# By default the folders of the README's table; more may be named (the SVG files of
# /usr/share/openclipart/svg, /usr/share/icons/breeze and /usr/share/gimp, about 10 000 more, take
# rsvg-convert hours on two busy cores).
if [ $# -eq 0 ]; then
  set -- /usr/share/backgrounds /usr/share/desktop-base /usr/share/pixmaps \
    /usr/share/icons/Adwaita /usr/share/icons/gnome /usr/share/icons/hicolor \
    /usr/share/icons/oxygen /usr/share/icons/Tango /usr/share/openclipart/png /usr/share/games \
    /usr/share/tuxpaint /usr/include/X11/bitmaps
fi
folders=()
for folder in "$@"; do
  [ -d "$folder" ] && folders+=("$folder")
done
python3 "$here/picture_corpus.py" "$build/app/quillfen" "${folders[@]}"
