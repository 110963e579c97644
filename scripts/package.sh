#!/usr/bin/env bash
# Builds Quillfen's Debian package, build/package/quillfen_VERSION_ARCH.deb, for this machine
# or, with --arch arm64, for 64-bit ARM (cross-compiled, in build/package-arm64; dpkg-shlibdeps
# reads its dependencies from the arm64 libraries). Install it with
#   sudo apt install ./build/package/quillfen_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" dpkg-dev
arch=$(dpkg --print-architecture)
[ "${1:-}" == --arch ] && arch=${2:-}
use_architecture "$arch"

build="$root/build/package$arch_suffix"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCHMARKS=OFF "${arch_options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quillfen_*.deb
