#!/usr/bin/env bash
# End-to-end checks of the built program, started as a user would start it on an X server of
# its own (Xvfb), with or without a window manager (openbox), and checked from outside with the
# X tools. Usage: program_test.sh CASE PROGRAM OUTPUT_DIR
set -uo pipefail

script_args=("$@")
case_name=$1
program=$2
output_dir=$3
mkdir -p "$output_dir"
title='Расчет размера печатаемого изображения'
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/stdout" ] && sed 's/^/  stdout: /' "$work/stdout" | head -n 20
  [ -s "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr" | head -n 20
  exit 1
}

expect_eq() {  # what, actual, expected
  [ "$2" == "$3" ] || fail "$1: got '$2', expected '$3'"
}

# Runs the rest of this script under a new X server of the given size.
with_display() {  # WIDTHxHEIGHT
  if [ -z "${QUILLFEN_E2E_DISPLAY:-}" ]; then
    QUILLFEN_E2E_DISPLAY=1 exec "$(dirname "$0")/../with_xvfb.sh" "$1" "$0" "${script_args[@]}"
  fi
}

start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
}

start_program() {
  "$program" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --limit 1 --name "^${title}\$") ||
    fail "no main window"
  sleep 0.3
}

wait_for_exit() {  # expected status
  for _ in $(seq 100); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      expect_eq "exit status" "$?" "$1"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}

# The text of a field: entering it by Tab selects it all, which GTK offers as the PRIMARY
# selection.
field_after_tabs() {  # number of Tab presses from the current focus
  xdotool key --delay 40 $(printf 'Tab %.0s' $(seq "$1"))
  # The program takes the selection once it has handled the keys.
  local text=""
  for _ in $(seq 40); do
    sleep 0.05
    text=$(xclip -o -selection primary 2>/dev/null) && [ -n "$text" ] && break
  done
  printf '%s' "$text"
}

dialog_window() {
  timeout 5 xdotool search --sync --onlyvisible --limit 1 --name '^Quillfen$' 2>/dev/null
}

no_dialog_within() {  # seconds
  sleep "$1"
  [ -z "$(xdotool search --onlyvisible --name '^Quillfen$' 2>/dev/null)" ]
}

# The window's client area on the screen, into X and Y (xdotool's own reading counts the
# window manager's frame twice).
client_origin() {
  eval "$(xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ {print "X=" $2+0}
    /Absolute upper-left Y/ {print "Y=" $2+0}')"
}

click_at() {  # x, y in the client area
  client_origin
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.2
}

press_button() {
  click_at 400 139  # the button: (352, 124), 96 x 30
  sleep 0.2
}

# Replaces the resolution field's text by typing.
type_resolution() {
  click_at 380 18
  xdotool key ctrl+a type "$1"
}

check_placement() {  # screen, expected x, expected y
  with_display "$1"
  start_program
  eval "$(xwininfo -id "$window" | awk -F: '
    /Absolute upper-left X/ {print "x=" $2+0}
    /Absolute upper-left Y/ {print "y=" $2+0}
    /Width/ {print "w=" $2+0}
    /Height/ {print "h=" $2+0}')"
  expect_eq "position" "$x,$y" "$2,$3"
  expect_eq "client size" "${w}x${h}" "455x250"
  expect_eq "title" "$(xdotool getwindowname "$window")" "$title"
  local motif
  motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
  expect_eq "_MOTIF_WM_HINTS (flags, functions, decorations)" "$(cut -d, -f1-3 <<<"$motif")" \
    "0x3, 0x2c, 0x38"
  # Read whole before searching: grep -q would stop xprop mid-output.
  local size_hints icon
  size_hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  icon=$(xprop -id "$window" _NET_WM_ICON)
  grep -q 'program specified minimum size: 455 by 250' <<<"$size_hints" || fail "minimum size"
  grep -q 'program specified maximum size: 455 by 250' <<<"$size_hints" || fail "maximum size"
  grep -q 'Icon (93 x 93)' <<<"$icon" || fail "icon size"
  if [ "$1" == "1920x1080" ]; then
    import -window "$window" "$output_dir/window.png" || fail "no screenshot"
  fi
  [ -s "$work/stderr" ] && fail "the program wrote to standard error"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  kill "$program_pid"
}

check_close() {
  with_display 1366x768
  start_window_manager
  start_program
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  wait_for_exit 0
  [ -s "$work/stderr" ] && fail "the program wrote to standard error"
  return 0
}

check_no_display() {
  DISPLAY=:65000 "$program" >"$work/stdout" 2>"$work/stderr"
  expect_eq "exit status" "$?" 1
  grep -q 'cannot open display' "$work/stderr" || fail "no message about the display"
}

check_calculate() {
  with_display 1920x1080
  start_window_manager
  start_program
  local whole='Размер печатаемого снимка: 17 см x 13 см'
  # A click on the button: then Edit4 is four Tabs from Edit1.
  press_button
  expect_eq "after a click" "$(field_after_tabs 1)" "$whole"
  # Enter, then Space, with the button focused: Edit4, changed by hand, gets its line back.
  for key in Return space; do
    xdotool type 'changed'
    xdotool key shift+Tab "$key"
    sleep 0.3
    expect_eq "after $key on the button" "$(field_after_tabs 1)" "$whole"
  done
  # Text typed into Edit5 is replaced by the next click.
  xdotool key Tab type 'my note'
  press_button
  expect_eq "Edit5 after a click" "$(field_after_tabs 2)" \
    'Точнее: 17.3397333333333 см x 13.0048 см'
  no_dialog_within 0.2 || fail "a dialog appeared"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  kill "$program_pid"
}

check_errors() {
  with_display 1920x1080
  start_window_manager
  start_program
  # Edit1 has the focus with its text selected: typing replaces it.
  xdotool type 'abc'
  press_button
  dialog=$(dialog_window) || fail "no dialog for abc"
  head -n 2 "$work/stdout" | tr -d '\r' >"$work/first"
  expect_eq "diagnostic lines" "$(cat "$work/first")" \
    $'TApplication.HandleException "abc" is an invalid float\n  Stack trace:'
  # Enter answers OK, the default.
  xdotool windowactivate --sync "$dialog" key Return
  no_dialog_within 0.3 || fail "OK did not close the dialog"
  kill -0 "$program_pid" || fail "OK ended the program"

  # An overflow, OK, then a normal click.
  type_resolution '1e308'
  press_button
  dialog=$(dialog_window) || fail "no dialog for 1e308"
  grep -q '^TApplication.HandleException Floating point overflow$' "$work/stdout" ||
    fail "no overflow line"
  xdotool windowactivate --sync "$dialog" key Return
  no_dialog_within 0.3 || fail "OK did not close the overflow dialog"
  type_resolution '300'
  press_button
  no_dialog_within 0.3 || fail "a dialog for valid texts"
  expect_eq "after OK" "$(field_after_tabs 1)" 'Размер печатаемого снимка: 17 см x 13 см'

  # Escape in the dialog ends the program with status 0.
  type_resolution 'x'
  press_button
  dialog=$(dialog_window) || fail "no dialog for x"
  xdotool windowactivate --sync "$dialog" key Escape
  wait_for_exit 0
  [ -s "$work/stderr" ] && fail "the program wrote to standard error"
  [ "$(grep -c '^TApplication.HandleException' "$work/stdout")" == 3 ] ||
    fail "expected three reports"
  return 0
}

check_cancel_by_frame() {
  with_display 1366x768
  start_window_manager
  start_program
  xdotool type '1e400'
  press_button
  dialog=$(dialog_window) || fail "no dialog"
  xdotool windowactivate --sync "$dialog" key --clearmodifiers alt+F4
  wait_for_exit 0
}

# The X server goes away while the program runs: the toolkit says so and the program ends.
check_x_server_gone() {
  if [ -z "${QUILLFEN_E2E_DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    local server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")" QUILLFEN_E2E_DISPLAY=1
  fi
  start_program
  kill "$server"
  wait_for_exit 1
  grep -q 'X server' "$work/stderr" || fail "no word about the X server"
  return 0
}

check_sigterm() {
  with_display 800x600
  start_program
  kill -TERM "$program_pid"
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program_pid" 2>/dev/null && fail "still running after SIGTERM"
  wait "$program_pid"
  expect_eq "exit status" "$?" "$((128 + 15))"
}

# Standard output a pipe whose reader has gone, or closed from the start: errors are still
# reported in the dialog, and the program goes on.
check_lost_stdout() {  # how: pipe or closed
  with_display 1366x768
  start_window_manager
  if [ "$1" == pipe ]; then
    mkfifo "$work/fifo"
    (exec 3<"$work/fifo"; exec 3<&-) &
    "$program" >"$work/fifo" 2>"$work/stderr" &
  else
    "$program" >&- 2>"$work/stderr" &
  fi
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --limit 1 --name "^${title}\$") ||
    fail "no main window"
  sleep 0.3
  for text in abc 1e400; do
    type_resolution "$text"
    press_button
    dialog=$(dialog_window) || fail "no dialog for $text"
    xdotool windowactivate --sync "$dialog" key Return
    no_dialog_within 0.3 || fail "OK did not close the dialog"
    kill -0 "$program_pid" || fail "the program ended"
  done
  type_resolution 300
  press_button
  expect_eq "after the errors" "$(field_after_tabs 1)" 'Размер печатаемого снимка: 17 см x 13 см'
  kill "$program_pid"
  [ -s "$work/stderr" ] && fail "the program wrote to standard error"
  return 0
}

case "$case_name" in
  x-server-gone) check_x_server_gone ;;
  sigterm) check_sigterm ;;
  stdout-pipe-closed) check_lost_stdout pipe ;;
  stdout-closed) check_lost_stdout closed ;;
  placement-1920x1080) check_placement 1920x1080 732 415 ;;
  placement-1366x768) check_placement 1366x768 455 259 ;;
  close) check_close ;;
  no-display) check_no_display ;;
  calculate) check_calculate ;;
  errors) check_errors ;;
  cancel-by-frame) check_cancel_by_frame ;;
  *) fail "unknown case" ;;
esac
echo "ok [$case_name]"
