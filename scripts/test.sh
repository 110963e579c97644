#!/usr/bin/env bash
# Builds Quillfen with every test and runs them: as it ships, then with sanitizers, then built for
# arm64 with its tests under QEMU; then builds the Debian package and runs its checks and its
# autopkgtests on it installed. Warnings in our code are errors here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
install_arm64_packages

# Many tests wait on an X server, a window manager or a dialog more than they compute, so twice
# as many run at once as there are processors.
jobs=$(nproc)
run_suite() {  # build directory, then CMake options
  local build=$1
  shift
  # A build folder that an older test command made with another generator is made afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  cmake -S "$root" -B "$build" -G Ninja -DQUILLFEN_WERROR=ON "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs"
  (cd "$build" && ctest --output-on-failure --parallel $((2 * jobs)) --timeout 600)
}

# The program as it ships (g++), with every test; its calculator's tests also run computing on
# integers, as the program does where there is no x87 unit.
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Everything again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (clang),
# which also runs the fuzzers for a while.
CXX=clang++ run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLFEN_SANITIZE=ON -DQUILLFEN_BENCHMARKS=OFF
# The arm64 build (Debian's cross g++), whose tests run the arm64 programs under QEMU.
run_suite "$root/build/arm64" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DQUILLFEN_BENCHMARKS=OFF
# The Debian source and binary packages: lintian, their contents, and the autopkgtests against
# the package installed here.
"$root/tests/package_test.sh" "$root"
