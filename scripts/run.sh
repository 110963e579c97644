#!/usr/bin/env bash
# Builds Quillfen and starts it. Arguments are handed to the program (GTK's own options).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
exec "$build/app/quillfen" "$@"
