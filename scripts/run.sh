#!/usr/bin/env bash
# Builds Quillfen and starts it. Arguments are handed to the program (GTK's own options).
# With --arch arm64 first, builds it for 64-bit ARM and runs it here under QEMU.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}"
arch=$(dpkg --print-architecture)
if [ "${1:-}" == --arch ]; then
  arch=${2:-}
  shift 2 || true
fi
use_architecture "$arch"

build="$root/build/release$arch_suffix"
# What it does goes to standard error (standard output is the program's); the build's own output
# goes to a log, shown when the build fails.
mkdir -p "$build"
log="$build/build.log"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building Quillfen in $build for the first time (a minute or two)..." >&2
else
  echo "Building what changed in $build..." >&2
fi
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCHMARKS=OFF "${arch_options[@]}" && cmake --build "$build" --parallel "$(nproc)"; } \
  >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "The build failed; the whole log is $log" >&2
  exit 1
fi
program=$build/app/quillfen
if [ ${#arch_runner[@]} -gt 0 ]; then
  # Under QEMU the command cannot run the mode's program in its place (the machine's own kernel
  # would be handed it): the window's program, which runs either mode, is run itself.
  program=$(find "$build/lib" -name quillfen-window -type f | head -n 1)
fi
echo "Starting $program" >&2
exec "${arch_runner[@]}" "$program" "$@"
