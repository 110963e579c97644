#!/usr/bin/env bash
# Builds Quillfen with every test and runs them: as it ships (g++), every test; then with
# sanitizers (clang), the tests of what they watch; then built for arm64 with its tests under
# QEMU; then the Debian package, its checks and its autopkgtests on it installed. Warnings in our
# code are errors here. Each part says how long it took.
#
# Usage: scripts/test.sh [--quick]
#   --quick  only the g++ build and its unit tests (the ctest label "unit": the calculator, the
#            picture readers, the terminal mode's records and walk, the component layer), for a
#            first try; it installs only what they need (about 15 packages), and adds no
#            architecture to dpkg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
case "${1:-}" in
  "") quick=no ;;
  --quick) quick=yes ;;
  *)
    echo "Usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

# Runs a part of the test command and says how long it took.
part() {  # what, then the command
  local what=$1 started=$SECONDS
  shift
  echo "== $what" >&2
  "$@"
  echo "== $what: $((SECONDS - started)) s" >&2
}

install_packages() {
  if [ "$quick" == yes ]; then
    install_missing_packages "${BUILD_PACKAGES[@]}" "${UNIT_TEST_PACKAGES[@]}"
  else
    install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    install_arm64_packages
  fi
}
part "packages" install_packages

# Many tests wait on an X server, a window manager or a dialog more than they compute, so twice
# as many run at once as there are processors.
jobs=$(nproc)
# Each tree keeps its build folder, so that the next test command compiles only what changed.
# (A compiler cache would only slow the builds of a fresh clone, as the trees' compilers and flags
# all differ and it would share nothing between them: a folder that a former test command set up
# with one is set up without.) Each target's files are compiled together (a unity build), as the
# package is: every file includes much the same standard and GTK headers, which then are read
# once per target instead of once per file. scripts/run.sh, and a build folder of one's own,
# compile each file alone, where a file that leans on another's includes does not build.
build_tree() {  # build directory, then CMake options
  local build=$1
  shift
  # A build folder that an older test command made with another generator is made afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  cmake -S "$root" -B "$build" -G Ninja -DQUILLFEN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_COMPILER_LAUNCHER= "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs"
}
# Each tree runs a GoogleTest program's cases as one test, as starting a process costs much under
# the sanitizers' runtime and the emulator; the trees after the first open the pictures it made.
each_program_once=(-DQUILLFEN_TEST_EACH_CASE=OFF)
first_pictures=(-DQUILLFEN_MADE_PICTURES="$root/build/test/pictures")
run_tests() {  # build directory, then CTest options
  local build=$1
  shift
  (cd "$build" && ctest --output-on-failure --parallel $((2 * jobs)) --timeout 600 "$@")
}

# The program as it ships (g++), with every test; its calculator's tests also run computing on
# integers, as the program does where there is no x87 unit.
part "g++ build" build_tree "$root/build/test" "${each_program_once[@]}"
if [ "$quick" == yes ]; then
  part "g++ unit tests" run_tests "$root/build/test" --label-regex unit
  exit 0
fi
part "g++ tests" run_tests "$root/build/test"
# With AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (clang): the tests of the
# code whose memory they watch, and the fuzzers on their corpora and then for a second each
# (the corpora in build/sanitize/fuzz grow from run to run; docs/testing.md says how to fuzz for
# longer). The window's end-to-end cases (label
# "desktop") check its dealings with the desktop and ran above; the window's own code runs here
# in its in-process tests.
CXX=clang++ part "sanitizer build" build_tree "$root/build/sanitize" -DQUILLFEN_SANITIZE=ON \
  "${each_program_once[@]}" "${first_pictures[@]}" \
  -DQUILLFEN_BENCHMARKS=OFF -DQUILLFEN_FUZZ_SECONDS=1 -DQUILLFEN_FUZZ_BACKENDS_SECONDS=1 \
  -DQUILLFEN_FUZZ_PICTURE_SECONDS=1
part "sanitizer tests" run_tests "$root/build/sanitize" --label-exclude desktop
# The arm64 build (Debian's cross g++), whose tests run the arm64 programs under QEMU.
part "arm64 build" build_tree "$root/build/arm64" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DQUILLFEN_BENCHMARKS=OFF \
  "${each_program_once[@]}" "${first_pictures[@]}"
part "arm64 tests" run_tests "$root/build/arm64"
# The Debian source and binary packages: lintian, their contents, and the autopkgtests against
# the package installed here.
part "package" "$root/tests/package_test.sh" "$root"
