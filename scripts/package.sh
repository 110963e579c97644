#!/usr/bin/env bash
# Builds Quillfen's Debian package, build/package/quillfen_VERSION_ARCH.deb, for this machine
# or, with --arch arm64, for 64-bit ARM (cross-compiled, in build/package-arm64). Install it with
#   sudo apt install ./build/package/quillfen_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" dpkg-dev

build="$root/build/package"
options=()
if [ "${1:-}" == --arch ]; then
  case "${2:-}" in
    "$(dpkg --print-architecture)") ;;
    arm64)
      install_arm64_packages
      build="$root/build/package-arm64"
      # dpkg-shlibdeps reads the dependencies from the arm64 libraries that the program uses.
      options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake")
      ;;
    *)
      echo "Usage: $0 [--arch arm64]" >&2
      exit 2
      ;;
  esac
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_TESTS=OFF \
  -DQUILLFEN_BENCHMARKS=OFF "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quillfen_*.deb
