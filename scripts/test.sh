#!/usr/bin/env bash
# Builds Quillfen with every test and runs them all, twice: as it ships, and with sanitizers.
# Warnings in our code are errors here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# The program as it ships (g++), then everything again with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (clang), which also runs the fuzzer for a while.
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
