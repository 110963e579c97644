#!/usr/bin/env bash
# Brings the translations up to date with the sources: po/quillfen.pot from the texts marked in
# the program's sources (Translatable("..."), or dgettext and dngettext with the domain for a text
# with numbers or names to fill in; app/language.h), and po/man/quillfen.1.pot from the manual
# page; each language's
# po/LANG.po and po/man/LANG.po (the languages of po/LINGUAS) then take the new texts untranslated
# and the changed ones as fuzzy, and the script lists what is left to translate, with a changed
# text's previous wording: write its msgstr in po/LANG.po or po/man/LANG.po, remove the "fuzzy"
# mark, and run the script again until it passes.
#
# With --check, changes nothing and fails when a template is not up to date with the sources or a
# language's translation is not complete (the test `translations` runs this).
# A new language: add it to po/LINGUAS, then `msginit -i po/quillfen.pot -o po/LANG.po -l LANG`
# and `msginit -i po/man/quillfen.1.pot -o po/man/LANG.po -l LANG`, and translate.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
po=$root/po
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check=no
[ "${1:-}" == --check ] && check=yes

program_template() {  # output
  # Every source file that marks a text, in a fixed order.
  (cd "$root" && grep -rlE --include='*.h' --include='*.cpp' 'Translatable\(|dn?gettext\(' app |
    LC_ALL=C sort) >"$work/sources"
  (cd "$root" && xgettext --language=C++ --from-code=UTF-8 --keyword=Translatable \
    --add-comments=TRANSLATORS: --add-location=file --package-name=quillfen \
    --copyright-holder="Quillfen developers" --msgid-bugs-address="developers@quillfen.invalid" \
    --files-from="$work/sources" --output="$1")
}

manual_template() {  # output
  rm -f "$work/manual.pot"
  (cd "$root" && po4a-updatepo --format man --master data/quillfen.1 --master-charset UTF-8 \
    --copyright-holder "Quillfen developers" --package-name quillfen \
    --msgid-bugs-address "developers@quillfen.invalid" --po "$work/manual.pot" >/dev/null)
  # Without line numbers, which any edit of the page would change.
  msgcat --add-location=file --output-file="$1" "$work/manual.pot"
}

# The template without its creation date, which changes at every run.
dateless() { grep -v '^"POT-Creation-Date: ' "$1"; }

failed=no
complain() {
  echo "$*" >&2
  failed=yes
}

for kind in program manual; do
  if [ $kind == program ]; then
    template=$po/quillfen.pot folder=$po
  else
    template=$po/man/quillfen.1.pot folder=$po/man
  fi
  ${kind}_template "$work/new.pot"
  if ! cmp -s <(dateless "$work/new.pot") <(dateless "$template"); then
    if [ $check == yes ]; then
      complain "${template#"$root"/} is not up to date with the sources: run po/update.sh"
      diff -u <(dateless "$template") <(dateless "$work/new.pot") | tail -n +3 | head -40 >&2 || true
    else
      cp "$work/new.pot" "$template"
    fi
  fi
  while read -r language; do
    translation=$folder/$language.po
    if [ $check == no ]; then
      msgmerge --quiet --update --backup=none --previous "$translation" "$template"
      msgattrib --no-obsolete --output-file="$translation" "$translation"
    fi
    # Every text of the sources translated, none fuzzy or left over.
    statistics=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$translation" 2>&1)
    if [[ "$statistics" == *untranslated* || "$statistics" == *fuzzy* ]]; then
      complain "${translation#"$root"/}: $statistics Left to translate:"
      # Each text left, a changed one with its previous wording (#|) and translation beside it.
      for which in --untranslated --only-fuzzy; do
        msgattrib $which --no-wrap "$translation" | awk -v RS= -v ORS='\n\n' 'NR > 1' >&2
      done
    fi
    msgcmp "$translation" "$work/new.pot" 2>"$work/msgcmp" ||
      complain "${translation#"$root"/}: $(cat "$work/msgcmp")"
    if [ -n "$(msgattrib --only-obsolete "$translation")" ]; then
      complain "${translation#"$root"/}: texts no longer in the sources: run po/update.sh"
    fi
  done < <(grep -v '^#' "$po/LINGUAS")
done
[ $failed == no ]
