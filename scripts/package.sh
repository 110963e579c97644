#!/usr/bin/env bash
# Builds Quillfen's Debian packages with dpkg-buildpackage (debian/): the source package and the
# package for this machine in build/package, or with --arch arm64 the package for 64-bit ARM,
# cross-compiled, in build/package-arm64 (dpkg-shlibdeps reads its dependencies from the arm64
# libraries). Install it with scripts/install.sh.
#
# The build runs in a copy of the files that git tracks (and new ones it does not ignore), so that
# the build folders stay out of the source package; dpkg-buildpackage writes beside that copy.
# The package's own tests run in the build unless DEB_BUILD_OPTIONS has nocheck (this script's
# default, with a job per processor: the test command runs them all), and never in a cross build.
#
# The packages are reproducible: the files' times in them are SOURCE_DATE_EPOCH, which is the
# time of the last commit when it is not set (outside a git checkout, dpkg-buildpackage takes
# debian/changelog's date).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
arch=$(dpkg --print-architecture)
[ "${1:-}" == --arch ] && arch=${2:-}
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-"nocheck parallel=$(nproc)"}
# Without nocheck, the build's tests need the test packages too.
if [[ " $DEB_BUILD_OPTIONS " == *" nocheck "* ]]; then
  install_missing_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
else
  install_missing_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
fi
use_architecture "$arch"
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
out="$root/build/package$arch_suffix"
tree="$out/quillfen-$version"
echo "Copying the source to $tree" >&2
rm -rf "$out"
mkdir -p "$tree"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  # (A file deleted but not yet committed is left out.)
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar --null --no-recursion -cf - --files-from=-) | tar -xmf - -C "$tree"
else
  tar -C "$root" --exclude=./build -cf - . | tar -xmf - -C "$tree"
fi

log="$out/build.log"
build=(dpkg-buildpackage -us -uc)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  # Only the binary package for another architecture: the source package is the same for all.
  build+=(-b -a "$arch")
  # The cross compilers, named for dpkg-architecture, which checks them against the architecture.
  triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  export CC=$triplet-gcc CXX=$triplet-g++
fi
# The test packages are then not asked for (Build-Depends <!nocheck>).
[[ " $DEB_BUILD_OPTIONS " == *" nocheck "* || -n "$arch_suffix" ]] && build+=(-Pnocheck)
echo "Building the package with ${build[*]} (DEB_BUILD_OPTIONS='$DEB_BUILD_OPTIONS'); the log goes to $log" >&2
if ! (cd "$tree" && "${build[@]}") >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "The package build failed; the whole log is $log" >&2
  exit 1
fi
rm -rf "$tree"
ls "$out"/quillfen_*.deb
