#!/usr/bin/env bash
# A soak of the real program under Xvfb and openbox: COMMANDS Calculate commands typed in turn
# through the keyboard, one in ten with a text that brings up the error dialog (answered with
# OK). Every result is read back and checked; the resident memory is sampled as it goes and must
# level off (by at most MAX_GROWTH KiB from the first tenth of the run to its end; "-" skips that
# check, as a sanitizer's quarantine holds freed memory on purpose).
# Usage: soak.sh PROGRAM [COMMANDS] [MAX_GROWTH]
set -uo pipefail

if [ -z "${QUILLFEN_SOAK_DISPLAY:-}" ]; then
  QUILLFEN_SOAK_DISPLAY=1 exec "$(dirname "$0")/../with_xvfb.sh" 1366x768 "$0" "$@"
fi

program=$1
commands=${2:-400}
max_growth=${3:-1024}
title='Расчет размера печатаемого изображения'
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL [soak] after $done_commands commands: $*"
  exit 1
}

# Resolutions and the first output line they give for a 2048 x 1536 picture.
texts=(300 72 600 150 -300 0 2.5 ' 300 ')
lines=('17 см x 13 см' '72 см x 54 см' '8 см x 6 см' '34 см x 26 см' '-17 см x -13 см'
  '+Inf см x +Inf см' '2080 см x 1560 см' '17 см x 13 см')
bad_texts=(abc 1e400 '1,5' '<b>&amp;%n' '' 1e99999)

openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$program" >"$work/stdout" 2>"$work/stderr" &
pid=$!
done_commands=0
timeout 10 xdotool search --sync --onlyvisible --limit 1 --name "^${title}\$" >/dev/null ||
  fail "no window"
sleep 0.5

rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

# Edit1 has the focus. Type, go to the button and press Enter; then on to Edit4, whose text is
# selected (the PRIMARY selection), and back round to Edit1.
calculate() {  # text
  xdotool key ctrl+a
  if [ -n "$1" ]; then xdotool type -- "$1"; else xdotool key BackSpace; fi
  xdotool key Tab Tab Tab Return
}

errors=0
started=$(date +%s)
for ((i = 1; i <= commands; i++)); do
  if ((i % 10 == 0)); then
    text=${bad_texts[$((i / 10 % ${#bad_texts[@]}))]}
    calculate "$text"
    dialog=$(timeout 5 xdotool search --sync --onlyvisible --limit 1 --name '^Quillfen$') ||
      fail "no dialog for '$text'"
    xdotool windowactivate --sync "$dialog" key Return
    for _ in $(seq 100); do
      [ -z "$(xdotool search --onlyvisible --name '^Quillfen$' 2>/dev/null)" ] && break
      sleep 0.02
    done
    errors=$((errors + 1))
    xdotool key Tab Tab Tab Tab
  else
    k=$((i % ${#texts[@]}))
    calculate "${texts[$k]}"
    xdotool key Tab
    expected="Размер печатаемого снимка: ${lines[$k]}"
    # The program takes the selection when it has handled the keys: give it a moment.
    for _ in $(seq 50); do
      got=$(xclip -o -selection primary 2>/dev/null)
      [ "$got" == "$expected" ] && break
      sleep 0.05
    done
    [ "$got" == "$expected" ] || fail "'${texts[$k]}' gave '$got'"
    xdotool key Tab Tab Tab
  fi
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  done_commands=$i
  ((i == commands / 10)) && rss_early=$(rss)
  ((i % (commands / 5) == 0)) && echo "after $i commands: resident $(rss) KiB"
done
seconds=$(($(date +%s) - started))
rss_end=$(rss)
reports=$(grep -c '^TApplication.HandleException ' "$work/stdout")
[ "$reports" == "$errors" ] || fail "$errors errors, but $reports reports"
[ -s "$work/stderr" ] && fail "standard error: $(head -n 3 "$work/stderr")"
growth=$((rss_end - rss_early))
echo "commands: $commands, errors reported and answered: $errors, in $seconds s"
echo "resident memory: $rss_early KiB after $((commands / 10)) commands, $rss_end KiB at the end" \
  "($growth KiB more)"
[ "$max_growth" == - ] || ((growth <= max_growth)) || fail "resident memory grew by $growth KiB"
echo "ok [soak]"
