#!/usr/bin/env bash
# Builds the Debian source and binary packages as scripts/package.sh does (dpkg-buildpackage on a
# copy of the source) and checks what a distribution checks: lintian on the source package, the
# .changes and the .deb; the package's fields, contents and library dependencies; Build-Depends
# against scripts/deps.sh; no build folder named in the package; then its autopkgtests
# (debian/tests) against the package installed on this machine (autopkgtest's null runner, as
# root: this script installs the package, and removes it again when it was not installed).
# Usage: package_test.sh [SOURCE_DIR]
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
source "$root/scripts/deps.sh"
work=$(mktemp -d)
again_pid=
trap '[ -z "$again_pid" ] || kill -- -"$again_pid" 2>/dev/null; wait; rm -rf "$work"' EXIT
app_id=org.quillfen.Quillfen
arch=$(dpkg --print-architecture)
out="$root/build/package"

fail() {
  echo "FAIL [package]: $*"
  exit 1
}

# The names in a Build-Depends field, each with its build profile restriction, e.g.
# "libgtest-dev <!nocheck>".
build_depends() {
  sed -n '/^Build-Depends:/,/^[^ #]/{/^Build-Depends:/s/^[^:]*://;/^[^ ]/d;p}' "$root/debian/control" |
    tr ',' '\n' | sed -E 's/\([^)]*\)//; s/^ +//; s/ +$//; s/ +/ /g' | grep -v '^$'
}

# Build-Depends are BUILD_PACKAGES but for what build-essential brings and the fonts, which only
# the installed program needs, with the package build's own tools (PACKAGING_PACKAGES); what the
# build's tests need comes from BUILD_PACKAGES or TEST_PACKAGES and is marked <!nocheck>.
declare -A build_needs=()
for package in "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"; do build_needs[$package]=1; done
declare -A test_needs=()
for package in "${TEST_PACKAGES[@]}"; do test_needs[$package]=1; done
declare -A declared=()
while read -r package restriction; do
  declared[$package]=${restriction:-always}
  case "$package" in
    debhelper-compat) ;;
    *)
      if [ "${restriction:-}" == "<!nocheck>" ]; then
        [ -n "${build_needs[$package]:-}${test_needs[$package]:-}" ] ||
          fail "Build-Depends: $package <!nocheck> is in neither BUILD_PACKAGES nor TEST_PACKAGES"
      else
        [ -n "${build_needs[$package]:-}" ] ||
          fail "Build-Depends: $package is in neither BUILD_PACKAGES nor PACKAGING_PACKAGES"
      fi
      ;;
  esac
done < <(build_depends)
for package in "${BUILD_PACKAGES[@]}"; do
  case "$package" in
    make | g++) ;;
    fonts-liberation) ;;
    *) [ "${declared[$package]:-}" == always ] || fail "$package (BUILD_PACKAGES) is not in Build-Depends" ;;
  esac
done

# The package's version is the program's.
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
grep -q "^project(quillfen VERSION $version " "$root/CMakeLists.txt" ||
  fail "debian/changelog's version $version is not the one in CMakeLists.txt"

# Reproducible: the binary packages built again from another copy of the source, at another
# path and a later time, under another umask, time zone and locale and with one job, are the
# same bytes (the source's commit time, SOURCE_DATE_EPOCH, being the same). This copy keeps the
# working tree's file times, older than the commit where a file has not changed since the
# checkout; package.sh's copy has the time of copying. It builds at the lowest priority, taking
# the processor time that the first build and the checks below leave, once what both builds
# need is installed.
install_missing_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
again="$work/elsewhere/deeper/quillfen-$version"
mkdir -p "$again"
set -m # (the build in a process group of its own, which the end of this script can stop)
(
  umask 077
  cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar --null --no-recursion -cf - --files-from=- | tar -xf - -C "$again"
  cd "$again" &&
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) DEB_BUILD_OPTIONS="nocheck parallel=1" \
      TZ=Pacific/Kiritimati LC_ALL=ru_RU.UTF-8 nice -n 19 dpkg-buildpackage -us -uc -b -Pnocheck
) >"$work/again.log" 2>&1 &
again_pid=$!
set +m

# The package's own tests are the suite's, which the test command has just run (and its
# autopkgtests run below): the package is built without them.
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" "$root/scripts/package.sh" >"$work/package.log" 2>&1 ||
  fail "package.sh: $(tail -n 20 "$work/package.log")"
changes="$out/quillfen_${version}_$arch.changes"
deb="$out/quillfen_${version}_$arch.deb"
[ -f "$changes" ] && [ -f "$deb" ] && [ -f "$out/quillfen_$version.dsc" ] ||
  fail "no source and binary package in $out: $(ls "$out")"

# lintian on the .changes checks each file it lists: the source package and the .debs. It runs
# while the checks below do, and says what it found after them.
# It is named from the package folder: lintian misreads a path with letters beyond ASCII (a
# Cyrillic folder) and finds none of the files the .changes lists.
(cd "$out" && lintian --fail-on error,warning "$(basename "$changes")") >"$work/lintian" 2>&1 &
lintian_pid=$!

depends=$(dpkg-deb -f "$deb" Depends)
# libheif, LibRaw, libjxl and librsvg from the reader modules.
for library in libgtk2.0-0 libglib2.0-0 libc6 libstdc++6 libheif1 libraw20 libjxl0.7 librsvg2-2; do
  grep -q "$library (" <<<"$depends" || fail "no dependency on $library: $depends"
done
grep -qw fonts-liberation <<<"$depends" || fail "no dependency on the captions' font: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw webp-pixbuf-loader <<<"$recommends" || fail "the WebP loader is not recommended: $recommends"
# HEIF and AVIF files are read by libheif, never decoded by a loader.
grep -qwE 'heif-gdk-pixbuf|libavif-gdk-pixbuf' <<<"$recommends" &&
  fail "a HEIF or AVIF loader is recommended: $recommends"
[ "$(dpkg-deb -f "$deb" Maintainer)" == "Quillfen developers <developers@quillfen.invalid>" ] ||
  fail "maintainer $(dpkg-deb -f "$deb" Maintainer)"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a homepage that does not exist"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for module in quillfen-heif.so quillfen-raw.so quillfen-jxl.so quillfen-svg.so quillfen-window \
  quillfen-sizes; do
  grep -qxF "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillfen/$module" <<<"$contents" ||
    fail "$module is not in the package"
done
for file in ./usr/bin/quillfen "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/man/man1/quillfen.1.gz \
  "./usr/share/icons/hicolor/48x48/apps/$app_id.png" ./usr/share/doc/quillfen/copyright \
  ./usr/share/doc/quillfen/changelog.gz ./usr/share/locale/ru/LC_MESSAGES/quillfen.mo \
  ./usr/share/man/ru/man1/quillfen.1.gz; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
dpkg-deb -x "$deb" "$work/extracted"
grep -rlF -e "$root" -e "$out" "$work/extracted" && fail "build paths in the package"

# The autopkgtests, on the source package unpacked from the .dsc and the .deb installed here:
# installed once for both tests (given the .deb, autopkgtest would install it again for each).
was_installed=$(dpkg-query -W -f='${Status}' quillfen 2>/dev/null | grep -c ' installed$')
autopkgtest_status=0
started=$SECONDS
# Named from the package folder, as lintian is above: a path with letters beyond ASCII is misread.
# Under the usual umask, whatever the caller's: apt, which autopkgtest runs, reads its lists as
# an unprivileged user, who could not read what a umask of 077 leaves it.
(cd "$out" && umask 022 &&
  as_root "" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --reinstall "./$(basename "$deb")" &&
  as_root "" autopkgtest --no-built-binaries "quillfen_$version.dsc" -- null) \
  >"$work/autopkgtest.log" 2>&1 || autopkgtest_status=$?
# Each test's result, from the summary at the end.
echo "autopkgtest in $((SECONDS - started)) s:" \
  $(sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log" | grep -aE '^[a-z-]+ +(PASS|FAIL|SKIP)')
if [ "$was_installed" -eq 0 ] &&
  dpkg-query -W -f='${Status}' quillfen 2>/dev/null | grep -q ' installed$'; then
  as_root "" apt-get -o DPkg::Lock::Timeout=900 remove -y -qq quillfen >/dev/null 2>&1 ||
    fail "removing the package installed for the autopkgtests"
fi
[ "$autopkgtest_status" -eq 0 ] || fail "autopkgtest (status $autopkgtest_status): $(tail -n 40 "$work/autopkgtest.log")"

wait "$lintian_pid" || fail "lintian: $(cat "$work/lintian")"
wait "$again_pid" || fail "the second build: $(tail -n 20 "$work/again.log")"
again_pid=
for package in quillfen quillfen-dbgsym; do
  cmp "$out/${package}_${version}_$arch.deb" "$work/elsewhere/deeper/${package}_${version}_$arch.deb" ||
    fail "$package's package differs between two builds"
done
echo "ok [package]"
