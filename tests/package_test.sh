#!/usr/bin/env bash
# Installs the program into a staging folder and builds its Debian package, then checks what a
# desktop and a packager rely on: the validators, lintian, the package's contents and
# dependencies, and that no installed file names the folders it was built in.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_id=org.quillfen.Quillfen

fail() {
  echo "FAIL [package]: $*"
  exit 1
}

DESTDIR="$work/stage" cmake --install "$build_dir" --prefix /usr >/dev/null || fail "install"
stage="$work/stage/usr"
desktop-file-validate "$stage/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$stage/share/metainfo/$app_id.metainfo.xml" >"$work/appstream" ||
  fail "metainfo: $(cat "$work/appstream")"
preconv "$source_dir/data/quillfen.1" | groff -Tutf8 -man -ww -z 2>"$work/man" && [ ! -s "$work/man" ] ||
  fail "manual page: $(cat "$work/man")"
for size in 16 22 24 32 48 64 128 256; do
  icon="$stage/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" == "${size}x${size}" ] ||
    fail "icon ${size}x${size}"
done
grep -rlF -e "$source_dir" -e "$build_dir" "$work/stage" && fail "build paths in installed files"

(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" \
  >"$work/cpack.log" 2>&1) || fail "cpack: $(tail -n 5 "$work/cpack.log")"
deb=$(ls "$work/package"/quillfen_*.deb) || fail "no package"
[ "$(dpkg-deb -f "$deb" Version)" == "0.0.0.2" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# libheif, LibRaw and libjxl from the reader modules.
for library in libgtk2.0-0 libglib2.0-0 libc6 libstdc++6 libheif1 libraw20 libjxl0.7; do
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
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for module in quillfen-heif.so quillfen-raw.so quillfen-jxl.so; do
  grep -qE "^\./usr/lib/(.*/)?quillfen/$module\$" <<<"$contents" || fail "$module is not in the package"
done
for file in ./usr/bin/quillfen "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/man/man1/quillfen.1.gz \
  "./usr/share/icons/hicolor/48x48/apps/$app_id.png" ./usr/share/doc/quillfen/copyright \
  ./usr/share/doc/quillfen/changelog.gz; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
dpkg-deb -x "$deb" "$work/extracted"
grep -rlF -e "$source_dir" -e "$build_dir" "$work/extracted" && fail "build paths in the package"
echo "ok [package]"
