#!/usr/bin/env bash
# Builds Quillfen with every test and runs them all, four times: as it ships, with sanitizers,
# with the 80-bit arithmetic on integers instead of the x87 unit, and built for arm64 with its
# tests under QEMU. Warnings in our code are errors here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
install_arm64_packages

# The program as it ships (g++), then everything again with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (clang), which also runs the fuzzers for a while,
# then the program computing on integers as it does where there is no x87 unit, then the arm64
# build (Debian's cross g++), whose tests run the arm64 programs under QEMU.
run_suite() {  # build directory, then CMake options
  local build=$1
  shift
  cmake -S "$root" -B "$build" -DQUILLFEN_WERROR=ON "$@" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
  (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
CXX=clang++ run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLFEN_SANITIZE=ON -DQUILLFEN_BENCHMARKS=OFF
run_suite "$root/build/soft" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFEN_SOFT_EXTENDED=ON \
  -DQUILLFEN_BENCHMARKS=OFF
run_suite "$root/build/arm64" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DQUILLFEN_BENCHMARKS=OFF
