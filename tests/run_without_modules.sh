#!/usr/bin/env bash
# Runs a test program copied into a folder of its own, where the reader modules that the build
# puts beside the program are not found, with the arguments given; QUILLFEN_EMULATOR, when set,
# runs it.
# Usage: run_without_modules.sh PROGRAM [ARGUMENT...]
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$folder/"
program=$folder/$(basename "$1")
shift
read -ra emulator <<<"${QUILLFEN_EMULATOR:-}"
"${emulator[@]}" "$program" "$@"
