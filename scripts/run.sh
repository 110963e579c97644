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
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCHMARKS=OFF "${arch_options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
program=$build/app/quillfen
if [ ${#arch_runner[@]} -gt 0 ]; then
  # Under QEMU the command cannot run the mode's program in its place (the machine's own kernel
  # would be handed it): the window's program, which runs either mode, is run itself.
  program=$(find "$build/lib" -name quillfen-window -type f | head -n 1)
fi
exec "${arch_runner[@]}" "$program" "$@"
