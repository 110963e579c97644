#!/usr/bin/env bash
# Installs the program into a staging folder and checks what a desktop and a packager rely on:
# the validators, the reader modules beside the program, and that no installed file names the
# folders it was built in. (The Debian package is checked by tests/package_test.sh.)
# Usage: install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_id=org.quillfen.Quillfen

fail() {
  echo "FAIL [install]: $*"
  exit 1
}

DESTDIR="$work/stage" cmake --install "$build_dir" --prefix /usr >/dev/null || fail "install"
stage="$work/stage/usr"
desktop-file-validate "$stage/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$stage/share/metainfo/$app_id.metainfo.xml" >"$work/appstream" ||
  fail "metainfo: $(cat "$work/appstream")"
# The page is UTF-8 (the button's Russian name): preconv is told so rather than guessing from the
# locale, which under LANG=C is ASCII. It reads standard input, as a file named would have its
# name written into the page (".lf"), where troff refuses letters such as a Cyrillic folder's.
preconv -e UTF-8 <"$source_dir/data/quillfen.1" | groff -Tutf8 -man -ww -z 2>"$work/man" && [ ! -s "$work/man" ] ||
  fail "manual page: $(cat "$work/man")"
zcat "$stage/share/man/ru/man1/quillfen.1.gz" | preconv | groff -Tutf8 -man -ww -z 2>"$work/man" &&
  [ ! -s "$work/man" ] || fail "Russian manual page: $(cat "$work/man")"
# The installed program finds its installed translation.
said=$(LANG=ru_RU.UTF-8 "$stage/bin/quillfen" --sizes "$work/missing.jpg" 2>&1 >/dev/null)
[ "$said" == "quillfen: $work/missing.jpg: Такого файла нет." ] || fail "in Russian: $said"
for size in 16 22 24 32 48 64 128 256; do
  icon="$stage/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" == "${size}x${size}" ] ||
    fail "icon ${size}x${size}"
done
grep -rlF -e "$source_dir" -e "$build_dir" "$work/stage" && fail "build paths in installed files"

for module in quillfen-heif.so quillfen-raw.so; do
  compgen -G "$stage/lib/*/quillfen/$module" >/dev/null || fail "$module is not installed"
done
echo "ok [install]"
