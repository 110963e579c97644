#!/usr/bin/env bash
# A soak of the real program under Xvfb and openbox: COMMANDS Calculate commands typed in turn
# through the keyboard, one in ten with a text that brings up the error dialog (answered with
# OK). Every result is read back and checked; the resident memory is sampled as it goes and must
# level off (by at most MAX_GROWTH KiB from the first tenth of the run to its end; "-" skips that
# check, as a sanitizer's quarantine holds freed memory on purpose).
# Usage: soak.sh PROGRAM [COMMANDS] [MAX_GROWTH]
set -uo pipefail

program=$1
commands=${2:-400}
max_growth=${3:-1024}
title='Расчет размера печатаемого изображения'
work=$(mktemp -d)
done_commands=0

fail() {
  echo "FAIL [soak] after $done_commands commands: $*"
  [ -s "$work/stderr" ] && head -n 20 "$work/stderr" | cut -c 1-300 | sed 's/^/  stderr: /'
  exit 1
}

source "$(dirname "$0")/x_session.sh"
trap 'x_session_end; rm -rf "$work"' EXIT

# Resolutions and the first output line they give for a 2048 x 1536 picture.
texts=(300 72 600 150 -300 0 2.5 ' 300 ')
lines=('17 см x 13 см' '72 см x 54 см' '8 см x 6 см' '34 см x 26 см' '-17 см x -13 см'
  '+Inf см x +Inf см' '2080 см x 1560 см' '17 см x 13 см')
bad_texts=(abc 1e400 '1,5' '<b>&amp;%n' '' 1e99999)

x_start_server 1366x768
x_start_window_manager
"${x_tied[@]}" "$program" >"$work/stdout" 2>"$work/stderr" &
pid=$!
x_watch program "$pid"
x_wait_for_window "$title" "the main window"
window=$x_found

rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

# Each command starts from Edit1, which has the focus at the start: the keys that take the focus
# back round to it go first. Type, go to the button and press Enter (then, for a result, on to
# Edit4, whose text gets selected: the PRIMARY selection).
to_edit1=""
calculate() {  # text, keys after Enter
  if [ -n "$1" ]; then
    xdotool key --delay 1 $to_edit1 ctrl+a type --delay 1 -- "$1"
    xdotool key --delay 1 Tab Tab Tab Return $2
  else
    xdotool key --delay 1 $to_edit1 ctrl+a BackSpace Tab Tab Tab Return $2
  fi
}

errors=0
started=$(date +%s)
for ((i = 1; i <= commands; i++)); do
  if ((i % 10 == 0)); then
    text=${bad_texts[$((i / 10 % ${#bad_texts[@]}))]}
    calculate "$text" ""
    wait_for "the error dialog for '$text'" x_find_window Quillfen
    dialog=$x_found
    x_focus "$dialog"
    xdotool key Return
    wait_for "the dialog for '$text' to close after Return" x_window_gone "$dialog"
    errors=$((errors + 1))
    # The button has the focus when the main window gets the keyboard back.
    x_focus "$window"
    to_edit1="Tab Tab Tab Tab"
  else
    k=$((i % ${#texts[@]}))
    calculate "${texts[$k]}" Tab
    expected="Размер печатаемого снимка: ${lines[$k]}"
    wait_for "the result for '${texts[$k]}'" x_selection_is primary "$expected"
    # Nothing from the keys before the answer opened a dialog.
    x_no_window_named Quillfen || fail "a dialog for '${texts[$k]}': $seen"
    to_edit1="Tab Tab Tab"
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
[ -s "$work/stderr" ] && fail "the program wrote to standard error"
growth=$((rss_end - rss_early))
echo "commands: $commands, errors reported and answered: $errors, in $seconds s"
echo "resident memory: $rss_early KiB after $((commands / 10)) commands, $rss_end KiB at the end" \
  "($growth KiB more)"
[ "$max_growth" == - ] || ((growth <= max_growth)) || fail "resident memory grew by $growth KiB"
echo "ok [soak]"
