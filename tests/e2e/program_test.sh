#!/usr/bin/env bash
# End-to-end checks of the built program, started as a user would start it on an X server of
# its own (Xvfb), with or without a window manager (openbox), and checked from outside with the
# X tools. Every step waits for the state it needs (tests/e2e/x_session.sh), never for a time.
# A case whose name ends in "-ru" runs the program in the Russian locale.
# Usage: program_test.sh CASE PROGRAM OUTPUT_DIR [MAX_GROWTH]
# MAX_GROWTH bounds the growth of the resident memory (KiB) where a case measures it; "-" skips
# that bound (a sanitizer's quarantine holds freed memory on purpose).
# A program built for another processor runs under the emulator that QUILLFEN_EMULATOR names
# (a command and its options, e.g. "qemu-aarch64 -L /"); the X server and the tools are ours.
set -uo pipefail

case_name=$1
read -ra emulator <<<"${QUILLFEN_EMULATOR:-}"
program=("${emulator[@]}" "$2")
output_dir=$3
max_growth=${4:-2048}
mkdir -p "$output_dir"
title='Расчет размера печатаемого изображения'
whole_line='Размер печатаемого снимка: 17 см x 13 см'
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
launched=()  # programs that a launcher started: not this script's children
trap 'end_launched; x_session_end; rm -rf "$work"' EXIT

program_env=()     # environment of the program on top of ours
program_prefix=()  # a command that runs the program (valgrind)
program_args=()    # the program's command-line arguments
pictures=${QUILLFEN_PICTURES:-}  # the files of tests/pictures/make_pictures.sh
drag_source=${QUILLFEN_DRAG_SOURCE:-}  # tests/drag_source.cpp, built
stdout_to=$work/stdout
# The results for tests/pictures' phone.jpg (3024 x 4032 as seen) at the window's 300 dpi.
phone_lines=('Размер печатаемого снимка: 25 см x 34 см' 'Точнее: 25.6032 см x 34.1376 см'
  'Размер снимка при dpi 600 составит: 12 см x 17 см')

fail() {
  echo "FAIL [$case_name]: $*"
  [ -f "$stdout_to" ] && [ -s "$stdout_to" ] && head -n 20 "$stdout_to" | cut -c 1-300 |
    sed 's/^/  stdout: /'
  [ -s "$work/stderr" ] && head -n 20 "$work/stderr" | cut -c 1-300 | sed 's/^/  stderr: /'
  exit 1
}

expect_eq() {  # what, actual, expected
  [ "$2" == "$3" ] || fail "$1: got '$2', expected '$3'"
}

start_program() {  # [NAME=VALUE]... for the program's environment
  launch_program "$@"
  x_wait_for_window "$title" "the main window"
  window=$x_found
}

launch_program() {  # [NAME=VALUE]... for the program's environment
  local command=(env "${program_env[@]}" "$@" "${program_prefix[@]}" "${program[@]}" "${program_args[@]}")
  if [ "$stdout_to" == closed ]; then
    "${x_tied[@]}" "${command[@]}" >&- 2>"$work/stderr" &
  else
    "${x_tied[@]}" "${command[@]}" >"$stdout_to" 2>"$work/stderr" &
  fi
  program_pid=$!
  x_watch program "$program_pid"
}

# Waits for the program to end, and leaves its status in `exit_status`.
wait_for_end() {
  x_unwatch program
  wait_for "the program to end" program_ended
  wait "$program_pid"
  exit_status=$?
}

# Still running, it says where it waits and what the X server has of its main window.
program_ended() {
  process_ended "$program_pid" && return 0
  local where active="" info=""
  where="$(grep -m 1 '^State:' "/proc/$program_pid/status" 2>/dev/null), in $(
    cat "/proc/$program_pid/wchan" 2>/dev/null)"
  if [ -n "${DISPLAY:-}" ]; then
    active=$(xprop -root -notype _NET_ACTIVE_WINDOW 2>&1)
    [ -n "${window:-}" ] && info=$(xwininfo -id "$window" 2>&1 | grep -m 1 -E 'Map State|error')
  fi
  seen="process $program_pid still running ($where); window ${window:-unknown}: ${info:-?}; root $active"
  return 1
}

wait_for_exit() {  # expected status
  wait_for_end
  expect_eq "exit status" "$exit_status" "$1"
}

still_running() {  # after what
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended $1"
}

# Standard error holds nothing, or only the lines that the given pattern allows (and the empty
# lines GLib puts before its messages).
expect_stderr_only() {  # [allowed line pattern]
  local other
  other=$(grep -v -e '^$' ${1:+-e "$1"} "$work/stderr")
  [ -z "$other" ] || fail "standard error: $(head -n 3 <<<"$other")"
}

# The text of a field: entering it by Tab selects it all, which GTK offers as the PRIMARY
# selection; the program answers for it once it has handled the keys before.
expect_field_after_tabs() {  # what, Tab presses from the current focus, expected text
  xdotool key $(printf 'Tab %.0s' $(seq "$2"))
  wait_for "$1: the text '$3'" x_selection_is primary "$3"
}

# No error dialog exists. Asked right after the program has answered a later request (a field's
# text), this covers the events before it.
expect_no_dialog() {  # when
  x_no_window_named Quillfen || fail "a dialog $1: $seen"
}

wait_for_dialog() {  # what it reports
  wait_for "the error dialog for $1" x_find_window Quillfen
  dialog=$x_found
}

# Answers the dialog with a key and waits for it to go; with "goes-on", also for the main window
# to have the keyboard again.
answer_dialog() {  # key, [goes-on]
  x_focus "$dialog"
  xdotool key --clearmodifiers "$1"
  [ "${2:-}" == goes-on ] || return 0
  wait_for "the dialog to close after $1" x_window_gone "$dialog"
  still_running "after $1 in the dialog"
  x_focus "$window"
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
}

press_button() {
  click_at 400 139  # the button: (352, 124), 96 x 30
}

# Replaces the resolution field's text by typing.
type_resolution() {
  click_at 380 18
  xdotool key ctrl+a type "$1"
}

# A normal Calculate: the first output line is right, and no dialog came.
expect_normal_result() {  # after what
  type_resolution 300
  press_button
  expect_field_after_tabs "a normal Calculate $1" 1 "$whole_line"
  expect_no_dialog "for a normal Calculate $1"
}

# Puts a file's text on the CLIPBOARD: xclip offers it until the script ends or another text
# takes its place.
offer_clipboard() {  # file
  "${x_tied[@]}" xclip -quiet -selection clipboard -i "$1" >/dev/null 2>&1 &
  wait_for "the clipboard to offer $(wc -c <"$1") bytes" x_selection_matches clipboard "$1"
}

# Pastes the CLIPBOARD over the resolution field's text and waits until the field holds the
# expected text: selecting it all offers it as the PRIMARY selection.
paste_resolution() {  # file with the text the field should then hold
  click_at 380 18
  xdotool key ctrl+a ctrl+v
  wait_for "the resolution field to hold the pasted text" resolution_field_holds "$1"
}

resolution_field_holds() {  # file
  xdotool key ctrl+a
  x_selection_matches primary "$1"
}

use_russian_locale() {
  # Read whole before searching: grep -q would stop `locale -a` mid-output.
  local locales
  locales=$(locale -a)
  grep -qix 'ru_RU.utf8' <<<"$locales" || fail "the locale ru_RU.UTF-8 is not installed"
  program_env=(LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8)
}

check_placement() {  # screen, expected x, expected y
  x_start_server "$1"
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
  expect_stderr_only
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  kill "$program_pid"
}

check_close() {
  x_start_server 1366x768
  x_start_window_manager
  start_program
  # Closed as a user closes the window once it takes keys: a Tab has reached its width field.
  # (Sent as soon as the window manager made the window active, alt+F4 was now and then lost on
  # a loaded machine, the program then idle with its window shown.)
  expect_field_after_tabs "the width field" 1 2048
  xdotool key --clearmodifiers alt+F4
  wait_for_exit 0
  expect_stderr_only
}

check_no_display() {
  DISPLAY=:65000 "${program[@]}" >"$work/stdout" 2>"$work/stderr"
  expect_eq "exit status" "$?" 1
  grep -q 'cannot open display' "$work/stderr" || fail "no message about the display"
}

check_calculate() {
  x_start_server 1920x1080
  x_start_window_manager
  start_program
  # A click on the button: then Edit4 is four Tabs from Edit1.
  press_button
  expect_field_after_tabs "after a click" 1 "$whole_line"
  # Enter, then Space, with the button focused: Edit4, changed by hand, gets its line back.
  for key in Return space; do
    xdotool type 'changed'
    xdotool key shift+Tab "$key"
    expect_field_after_tabs "after $key on the button" 1 "$whole_line"
  done
  # Text typed into Edit5 is replaced by the next click.
  xdotool key Tab type 'my note'
  press_button
  expect_field_after_tabs "Edit5 after a click" 2 'Точнее: 17.3397333333333 см x 13.0048 см'
  # Exactly 50 x 25 cm, which the division leaves a hair below 50 and 25: whole on every line.
  xdotool key Tab Tab type 254
  xdotool key Tab type 5000
  xdotool key Tab type 2500
  press_button
  expect_field_after_tabs "the whole line at 254 dpi" 1 'Размер печатаемого снимка: 50 см x 25 см'
  expect_field_after_tabs "the precise line at 254 dpi" 1 'Точнее: 50 см x 25 см'
  expect_field_after_tabs "the doubled line at 254 dpi" 1 \
    'Размер снимка при dpi 508 составит: 25 см x 12 см'
  expect_no_dialog "after the clicks"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
  kill "$program_pid"
}

check_errors() {
  x_start_server 1920x1080
  x_start_window_manager
  start_program
  # Edit1 has the focus with its text selected: typing replaces it.
  xdotool type 'abc'
  press_button
  wait_for_dialog abc
  # The lines are written before the dialog opens.
  expect_eq "diagnostic lines" "$(head -n 2 "$work/stdout")" \
    $'TApplication.HandleException "abc" is an invalid float\n  Stack trace:'
  grep -q '^  \$[0-9A-F]\{16\}' "$work/stdout" || fail "no frame lines"
  # Enter answers OK, the default.
  answer_dialog Return goes-on

  # An overflow, OK, then a normal click.
  type_resolution '1e308'
  press_button
  wait_for_dialog 1e308
  grep -q '^TApplication.HandleException Floating point overflow$' "$work/stdout" ||
    fail "no overflow line"
  answer_dialog Return goes-on
  expect_normal_result "after OK"

  # Escape in the dialog ends the program with status 0.
  type_resolution 'x'
  press_button
  wait_for_dialog x
  answer_dialog Escape
  wait_for_exit 0
  expect_stderr_only
  expect_eq "reports" "$(grep -c '^TApplication.HandleException' "$work/stdout")" 3
}

check_cancel_by_frame() {
  x_start_server 1366x768
  x_start_window_manager
  start_program
  xdotool type '1e400'
  press_button
  wait_for_dialog 1e400
  answer_dialog alt+F4
  wait_for_exit 0
  expect_stderr_only
}

# The X server goes away while the program runs: the toolkit says so and the program ends.
check_x_server_gone() {
  x_start_server 800x600
  start_program
  x_unwatch Xvfb
  kill "$x_server_pid"
  wait "$x_server_pid"
  wait_for_exit 1
  grep -q 'X server' "$work/stderr" || fail "no word about the X server"
}

check_sigterm() {
  x_start_server 800x600
  start_program
  kill -TERM "$program_pid"
  wait_for_exit $((128 + 15))
}

# Standard output a pipe whose reader has gone, or closed from the start: errors are still
# reported in the dialog, and the program goes on.
check_lost_stdout() {  # how: pipe or closed
  x_start_server 1366x768
  x_start_window_manager
  if [ "$1" == pipe ]; then
    mkfifo "$work/fifo"
    (exec 3<"$work/fifo") &
    stdout_to=$work/fifo
  else
    stdout_to=closed
  fi
  start_program
  for text in abc 1e400; do
    type_resolution "$text"
    press_button
    wait_for_dialog "$text"
    answer_dialog Return goes-on
  done
  expect_normal_result "after the errors"
  expect_stderr_only
  kill "$program_pid"
}

# Standard output a pipe, a terminal or a socket that nobody reads: once it is full the program
# drops diagnostic lines rather than wait, and the window keeps answering, with the memory it
# holds bounded. When somebody reads again, the lines come out whole, with a word about the
# dropped ones.
check_full_stdout() {  # pipe, terminal or socket
  x_start_server 1366x768
  x_start_window_manager
  if [ "$1" == pipe ]; then
    mkfifo "$work/fifo"
    "${x_tied[@]}" sleep infinity <"$work/fifo" &  # holds the pipe open, never reads
    stdout_to=$work/fifo
  else
    # The reader holds the other end, and reads once told to (tests/e2e/unread_output.py).
    program_prefix=(python3 "$(dirname "$0")/unread_output.py" "$1" "$work/read")
  fi
  start_program
  yes abcdefghij | tr -d '\n' | head -c 40000 >"$work/long"
  offer_clipboard "$work/long"
  local report rss_early="" rss_end growth
  # 20 reports, every other one with the long text, are three times what the pipe and the
  # backlog (64 KiB each) hold together: the backlog is full and dropping lines from the 8th on,
  # and the memory is measured over the 12 reports after that.
  for ((report = 1; report <= 20; report++)); do
    if ((report % 2 == 0)); then
      paste_resolution "$work/long"
      press_button
      wait_for_dialog "a 40000-character text (report $report)"
    else
      type_resolution abc
      press_button
      wait_for_dialog "abc (report $report)"
    fi
    answer_dialog Return goes-on
    ((report % 6 == 0)) && expect_normal_result "after $report reports"
    ((report == 8)) && rss_early=$(awk '/^VmRSS/ {print $2}' "/proc/$program_pid/status")
  done
  rss_end=$(awk '/^VmRSS/ {print $2}' "/proc/$program_pid/status")
  growth=$((rss_end - rss_early))
  echo "resident memory: $rss_early KiB after 8 reports, $rss_end KiB after 20 ($growth KiB more)"
  [ "$max_growth" == - ] || ((growth <= max_growth)) ||
    fail "resident memory grew by $growth KiB from report 8 to report 20"

  local reader
  if [ "$1" == pipe ]; then
    cat "$work/fifo" >"$work/read" &
    reader=$!
  else
    wait_for "the reader of the $1" test -s "$work/read.pid"
    reader=$(<"$work/read.pid")
    kill -USR1 "$reader"
  fi
  wait_for "the first report's line and a 'Dropped' line from the $1" read_back_has_both
  # Closing the window ends the program, and the reader with it: every line read is whole.
  xdotool key --clearmodifiers alt+F4
  wait_for_exit 0
  wait_for "the reader to reach the end of the $1" process_ended "$reader"
  local other
  other=$(grep -v -e '^TApplication\.HandleException' -e '^  Stack trace:$' -e '^  \$' \
    -e '^Dropped ' "$work/read")
  [ -z "$other" ] || fail "lines that are not diagnostic lines: $(head -c 300 <<<"$other")"
  [ "$(tail -c 1 "$work/read" | od -An -c | tr -d ' ')" == '\n' ] ||
    fail "the last line read is not whole: $(tail -c 100 "$work/read")"
  grep '^Dropped ' "$work/read" | head -n 3
  expect_stderr_only
}

read_back_has_both() {
  seen="$(wc -l <"$work/read") lines, $(grep -c '^Dropped ' "$work/read") 'Dropped' lines"
  [ "$(head -n 1 "$work/read")" == 'TApplication.HandleException "abc" is an invalid float' ] &&
    grep -q '^Dropped ' "$work/read"
}

# Texts longer than the screen in the resolution field: the error dialog for each fits on the
# 1366x768 screen, OK goes on, and the program then calculates as before.
check_long_text() {  # window manager: wm or none, [GTK_MODULES for the program, none if not given]
  x_start_server 1366x768
  [ "$1" == wm ] && x_start_window_manager
  start_program "GTK_MODULES=${2:-}"
  x_focus "$window"
  local text count kind x y w h
  for text in digits:6000 digits:20000 digits:65535 lines:100 lines:2000; do
    kind=${text%:*}
    count=${text#*:}
    if [ "$kind" == digits ]; then
      yes 1234567890 | tr -d '\n' | head -c "$count" >"$work/text"
    else
      yes 1 | head -n "$count" >"$work/text"
    fi
    # A GtkEntry holds up to 65534 bytes (its buffer keeps a zero after them).
    head -c 65534 "$work/text" >"$work/held"
    offer_clipboard "$work/text"
    paste_resolution "$work/held"
    press_button
    wait_for_dialog "$count $kind"
    x_frame_of "$dialog"
    read -r x y w h <<<"$x_frame"
    ((x >= 0 && y >= 0 && x + w <= 1366 && y + h <= 768)) ||
      fail "the dialog for $count $kind: its frame (${w}x$h at $x,$y) leaves the 1366x768 screen"
    answer_dialog Return goes-on
    expect_normal_result "after $count $kind"
  done
  ! grep -q -e BadAlloc -e 'X Window System error' -e 'X error' "$work/stderr" ||
    fail "an X error on standard error"
}

# The error dialog or the main window destroyed by another client (xdotool windowclose): the
# program ends with status 0, as when the window is closed. GTK may warn once about the window
# it lost; nothing else may appear on standard error. With "valgrind", the program runs under
# valgrind, which must find no invalid access.
check_destroyed() {  # dialog or window, [valgrind]
  x_start_server 1366x768
  x_start_window_manager
  if [ "${2:-}" == valgrind ]; then
    # The command runs the window's program in its place: valgrind goes on into it.
    program_prefix=(valgrind -q --trace-children=yes --error-exitcode=99
      --errors-for-leak-kinds=none "--log-file=$work/valgrind.log")
    x_wait_limit=$((x_wait_limit * 3))  # the program runs many times slower
  fi
  start_program
  local target=$window
  if [ "$1" == dialog ]; then
    xdotool type abc
    press_button
    wait_for_dialog abc
    target=$dialog
  fi
  xdotool windowclose "$target"
  wait_for_end
  if [ -f "$work/valgrind.log" ] && grep -q 'Invalid \(read\|write\|free\)' "$work/valgrind.log"
  then
    fail "valgrind: $(grep -A 12 'Invalid' "$work/valgrind.log" | head -n 30)"
  fi
  expect_eq "exit status" "$exit_status" 0
  expect_stderr_only 'Gdk-WARNING \*\*: .*GdkWindow 0x[0-9a-f]* unexpectedly destroyed$'
  (($(grep -c 'unexpectedly destroyed' "$work/stderr") <= 1)) ||
    fail "more than one warning about a destroyed window"
}

need_pictures() {
  [ -n "$pictures" ] && [ -f "$pictures/phone.jpg" ] ||
    fail "no pictures in '$pictures' (QUILLFEN_PICTURES): tests/pictures/make_pictures.sh makes them"
}

# Re-entering a field selects all of its text, which GTK offers as the PRIMARY selection: the
# field shows the expected text once that selection is it.
field_shows() {  # expected text
  xdotool key shift+Tab Tab
  x_selection_is primary "$1"
}

# Waits for the main window to become active with a picture's size, into `window`; a message
# about the picture (which the window manager makes active instead) is a failure.
wait_for_picture_window() {
  wait_for "the main window to become active, or a message" main_window_active_or_message
  x_find_window Quillfen && fail "a message about the picture came up instead of its size"
  x_find_window "$title"
  window=$x_found
}

main_window_active_or_message() {
  x_find_window Quillfen || { x_find_window "$title" && x_is_active "$x_found"; }
}

# The window shows a picture's size as it is seen, with the results for it at the resolution
# that the window starts with, the title unchanged, and nothing on the outputs.
expect_picture_shown() {  # width, height, the three result lines...
  # (shown_resolution: the resolution field's, 300 unless the case says)
  x_focus "$window"
  xdotool key Tab
  wait_for "the width field to show $1" field_shows "$1"
  expect_field_after_tabs "the height field" 1 "$2"
  expect_field_after_tabs "the first result line" 2 "$3"
  expect_field_after_tabs "the second result line" 1 "$4"
  expect_field_after_tabs "the third result line" 1 "$5"
  expect_field_after_tabs "the resolution field" 1 "${shown_resolution:-300}"
  expect_eq "title" "$(xdotool getwindowname "$window")" "$title"
  expect_no_dialog "for a picture"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
}

# Started with a picture (program_args: the command line), the window shows its size.
check_picture_start() {  # width, height, the three result lines...
  need_pictures
  x_start_server 1920x1080
  x_start_window_manager
  launch_program
  wait_for_picture_window
  expect_picture_shown "$@"
  kill "$program_pid"
}

check_picture_argument() {  # argument, width, height, the three result lines...
  program_args=("$1")
  shift
  check_picture_start "$@"
}

check_picture_argument_with() {  # arguments... -- width, height, the three result lines...
  program_args=()
  while [ "$1" != -- ]; do
    program_args+=("$1")
    shift
  done
  shift
  check_picture_start "$@"
}

# Started in a folder of its own with a copy of phone.jpg there under a name of the given path,
# and the given command line: the window shows the phone's size.
check_picture_name() {  # path of the copy in the folder, command-line arguments...
  need_pictures
  mkdir -p "$work/folder/$(dirname -- "$1")"
  cp "$pictures/phone.jpg" "$work/folder/$1"
  shift
  program_args=("$@")
  cd "$work/folder" || fail "no folder"
  check_picture_start 3024 4032 "${phone_lines[@]}"
}

# The built tree installed into a prefix of its own, as a package puts it in /usr, with the
# index of MIME types that the package system's trigger then writes (update-desktop-database).
# The prefix comes first in XDG_DATA_DIRS, as /usr/local/share does on a desktop, before the
# system's data (whose MIME database gdk-pixbuf needs to recognise a picture); the user's own
# entries and choices are left out. Leaves in `launcher_env` the environment of a launcher and in
# `entry` the installed desktop entry.
install_into_prefix() {
  [ -d "${QUILLFEN_BUILD:-}" ] || fail "no build tree in '${QUILLFEN_BUILD:-}' (QUILLFEN_BUILD)"
  prefix=$work/prefix
  cmake --install "$QUILLFEN_BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 5 "$work/install.log")"
  update-desktop-database "$prefix/share/applications" ||
    fail "update-desktop-database $prefix/share/applications"
  entry=$prefix/share/applications/org.quillfen.Quillfen.desktop
  mkdir -p "$work/user/data" "$work/user/config"
  # No session bus: GIO would otherwise start one (dbus-launch) to announce the launch.
  launcher_env=("XDG_DATA_DIRS=$prefix/share:/usr/share" "XDG_DATA_HOME=$work/user/data"
    "XDG_CONFIG_HOME=$work/user/config" "PATH=$prefix/bin:$PATH"
    "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus" "QUILLFEN_TEST_LAUNCHER=$work")
}

# The processes that a launcher started, by the mark in its environment that they inherit.
launched_by_launcher() {
  grep -lzxF "QUILLFEN_TEST_LAUNCHER=$work" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

some_launched() {
  mapfile -t launched < <(launched_by_launcher)
  seen="no process with the launcher's environment"
  ((${#launched[@]} > 0))
}

launched_ended() {  # pid
  seen="process $1 still running"
  [ ! -e "/proc/$1" ] || [[ $(<"/proc/$1/stat") =~ ^[0-9]+\ \(.*\)\ Z ]]
}

end_launched() {
  local pid
  for pid in "${launched[@]}"; do kill "$pid" 2>/dev/null; done
  return 0
}

# "Open with" as a GIO desktop runs it: the launcher finds the installed entry, offered for
# JPEG pictures, and starts the installed program once with both files chosen (the first not a
# picture, the second a photo with a space and a colon in its name): the photo's size fills in.
check_open_with() {  # gtk-launch or gio
  need_pictures
  install_into_prefix
  local handlers
  handlers=$(env "${launcher_env[@]}" gio mime image/jpeg 2>&1)
  grep -qxF $'\torg.quillfen.Quillfen.desktop' <<<"$handlers" ||
    fail "gio mime image/jpeg does not list the entry: $handlers"
  x_start_server 1920x1080
  x_start_window_manager
  local photo="$work/Photo 2024-06-01T12:30.jpg" launcher
  cp "$pictures/phone.jpg" "$photo"
  if [ "$1" == gtk-launch ]; then
    launcher=(gtk-launch org.quillfen.Quillfen "$pictures/text.jpg" "$photo")
  else
    launcher=(gio launch "$entry" "$pictures/text.jpg" "$photo")
  fi
  # The program keeps the launcher's standard output and error.
  env "${launcher_env[@]}" "${launcher[@]}" >"$stdout_to" 2>"$work/stderr"
  expect_eq "${launcher[*]:0:2}: exit status" "$?" 0
  # The launcher has started every program it was going to before it ends, but a program
  # between two of its start-up's execs shows no environment for that moment: the count is
  # taken again once the window is up.
  wait_for "the program the entry started" some_launched
  x_watch program "${launched[0]}"
  wait_for_picture_window
  mapfile -t launched < <(launched_by_launcher)
  expect_eq "programs started for the entry" "${#launched[@]}" 1
  expect_eq "the window's process" "$(xprop -id "$window" _NET_WM_PID | awk '{print $3}')" \
    "${launched[0]}"
  # The command installed runs the window's program installed beside the reader modules.
  expect_eq "the program that runs" "$(readlink "/proc/${launched[0]}/exe")" \
    "$(readlink -f "$(find "$prefix/lib" -name quillfen-window -type f)")"
  expect_picture_shown 3024 4032 "${phone_lines[@]}"
  x_unwatch program
  kill "${launched[0]}"
  wait_for "the program to end" launched_ended "${launched[0]}"
}

# A selectable label takes the focus in turn with the buttons, and entering it by Tab selects
# all of its text.
dialog_text_is() {  # expected text
  xdotool key Tab
  x_selection_is primary "$1"
}

# Started with what is not a picture that it can read, the window shows a message that names the
# file and why, and keeps every field as it was; OK goes back to the window. (No window manager:
# the message, not the main window, becomes the active window.)
check_no_picture_argument() {  # argument, expected message
  x_start_server 1920x1080
  program_args=("$1")
  start_program
  wait_for "the message about $1" x_find_window Quillfen
  dialog=$x_found
  x_focus "$dialog"
  wait_for "the message to read as expected" dialog_text_is "$2"
  answer_dialog Return goes-on
  expect_field_after_tabs "the width field" 1 2048
  expect_field_after_tabs "the height field" 1 1536
  expect_field_after_tabs "the first output line" 2 'Размер печатаемого снимка:'
  expect_no_dialog "after OK"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
  kill "$program_pid"
}

# The drag source (tests/drag_source.cpp) writes a line for each state of a drag: what it says
# about the latest drag is what follows its last "dragging" line.
latest_drag() {
  awk '/^dragging$/ {n = 0} {lines[n++] = $0} END {for (i = 0; i < n; i++) print lines[i]}' \
    "$work/drag"
}

drags_begun_are() {  # count
  local begun
  begun=$(grep -c '^dragging$' "$work/drag")
  seen="$begun drags begun; the drag source said: $(tr '\n' ' ' <"$work/drag" | tail -c 200)"
  ((begun == $1))
}

latest_drag_says() {  # line pattern
  seen="the drag source said: $(latest_drag | tr '\n' ' ')"
  latest_drag | grep -qx "$1"
}

start_drag_source() {  # option... URI...
  [ -x "$drag_source" ] || fail "no drag source in '$drag_source' (QUILLFEN_DRAG_SOURCE)"
  "${x_tied[@]}" "${emulator[@]}" "$drag_source" "$@" >"$work/drag" 2>"$work/drag-stderr" &
  drag_source_pid=$!
  drags=0
  x_watch drag_source "$drag_source_pid"
  wait_for "the drag source's window" x_find_window "drag source"
}

stop_drag_source() {
  x_unwatch drag_source
  kill "$drag_source_pid"
  wait "$drag_source_pid" 2>/dev/null
  [ -s "$work/drag-stderr" ] && fail "the drag source: $(head -n 3 "$work/drag-stderr")"
  return 0
}

# Drags the source's files to a point of the window's client area (holding a key throughout, if
# given), waits for the window's answer there, releases the button, and waits for the drag to
# end. The answer (copy, move, link or none) goes into `answer`. The source's button is at its
# window's corner (0, 0); a move past GTK's threshold begins the drag, and a move over the target
# tells it where the files are.
drag_to() {  # x, y, [key to hold]
  drags=$((drags + 1))
  [ -n "${3:-}" ] && xdotool keydown "$3"
  xdotool mousemove 50 30 mousedown 1 mousemove 60 40 mousemove 70 50
  wait_for "drag $drags to begin" drags_begun_are "$drags"
  client_origin
  xdotool mousemove $((X + $1)) $((Y + $2)) mousemove $((X + $1 + 1)) $((Y + $2 + 1))
  wait_for "the window's answer to drag $drags at ($1, $2)" latest_drag_says 'answer .*'
  answer=$(latest_drag | sed -n 's/^answer //p' | tail -n 1)
  xdotool mouseup 1
  [ -n "${3:-}" ] && xdotool keyup "$3"
  wait_for "drag $drags to end" latest_drag_says 'ended .*'
}

# Two files dragged from another program, as a file manager offers them (a list of URIs, and
# the same as plain text), the first not a picture, and dropped on the height field: the window
# takes them (the field does not take the URIs as its text), and the first picture counts.
check_picture_drop() {
  need_pictures
  x_start_server 1024x768
  start_program
  start_drag_source "file://$pictures/text.jpg" "file://$pictures/orientation-6.jpg"
  drag_to 316 100
  expect_eq "the window's answer" "$answer" copy
  x_focus "$window"
  xdotool key Tab
  wait_for "the width field to show 100" field_shows 100
  expect_field_after_tabs "the height field" 1 400
  expect_field_after_tabs "the first result line" 2 'Размер печатаемого снимка: 0 см x 3 см'
  expect_no_dialog "for a dropped picture"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
  stop_drag_source
  kill "$program_pid"
}

# A file dropped on each control of the window and on the bare window between them is taken the
# same way: the size fills in. Successive drags offer pictures of different widths in turn, so
# that each drop shows. The points are client coordinates inside each control (app/Unit1.cpp),
# clear of the others but for the captions' strips, which lie under the upper fields.
check_drop_everywhere() {
  need_pictures
  x_start_server 1024x768
  start_program
  start_drag_source "file://$pictures/orientation-6.jpg" --then "file://$pictures/picture.png"
  x_focus "$window"
  xdotool key Tab  # to the width field, which field_shows then reads
  local spot name x y width
  for spot in Label1:20:15 Label2:20:65 Label3:20:100 Label6:20:139 Edit1:388:20 Edit2:316:68 \
    Edit3:316:100 Button1:400:139 Edit4:228:172 Edit5:228:200 Edit6:228:230 window:3:45; do
    IFS=: read -r name x y <<<"$spot"
    drag_to "$x" "$y"
    expect_eq "the window's answer to a drop on $name" "$answer" copy
    latest_drag_says 'ended copy' || fail "a drop on $name: $seen"
    ((drags % 2 == 1)) && width=100 || width=300
    x_focus "$window"
    wait_for "the width field to show $width after a drop on $name" field_shows "$width"
  done
  expect_field_after_tabs "the height field" 1 200
  expect_no_dialog "for the dropped pictures"
  ! grep -q -e '^deleted$' -e '^refused$' "$work/drag" || fail "the drags: $(cat "$work/drag")"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
  stop_drag_source
  kill "$program_pid"
}

# The window takes a file as a copy (or else as a link), never as a move: the source of a move
# would delete the file. A source that offers only a move is refused, whether it publishes its
# actions (XdndActionList) or only suggests a move with each step, as is a Shift-drag, which
# offers the move alone; a source that offers a copy and a move ends with a copy. A refused drop
# changes nothing. A drag of plain text is still a field's own.
check_drop_actions() {
  need_pictures
  x_start_server 1024x768
  start_program
  x_focus "$window"
  xdotool key Tab  # to the width field, which field_shows then reads
  local drag actions options key expected width what
  # actions offered | the source's other option | key held | expected answer | width field after
  for drag in 'move|||none|2048' 'move|--no-action-list||none|2048' 'copy,move||shift|none|2048' \
    'copy,move|--no-action-list|shift|none|2048' 'copy,move|||copy|100' \
    'copy,move|--no-action-list||copy|100' 'link|||link|100' 'move,link|||link|100'; do
    IFS='|' read -r actions options key expected width <<<"$drag"
    what="a drag offering $actions${options:+ with $options}${key:+ with $key held}"
    start_drag_source "--actions=$actions" $options "file://$pictures/orientation-6.jpg"
    drag_to 316 100 "$key"
    expect_eq "the answer to $what" "$answer" "$expected"
    if [ "$expected" == none ]; then
      latest_drag_says refused || fail "$what was not refused: $seen"
    fi
    latest_drag_says "ended $expected" || fail "$what: $seen"
    latest_drag_says deleted && fail "$what: the source was told to delete: $seen"
    if [ -n "$options" ]; then
      latest_drag_says 'action list withheld' || fail "$what: the action list went out: $seen"
    fi
    stop_drag_source
    x_focus "$window"
    wait_for "the width field to show $width after $what" field_shows "$width"
    # Back to the width the program starts with, so that the next drop shows.
    if [ "$width" != 2048 ]; then
      xdotool type 2048
      wait_for "the width field to show 2048 again" field_shows 2048
    fi
  done
  # Plain text dropped on a field goes into that field, after its text here, the upper fields'
  # included, over which the caption strips lie. The drops are at each field's right end, and the
  # focus waits on the button, clicked (with the width of 2048 typed back), so that no field has
  # its text selected, as entering one by Tab does (a drop on a selection replaces it): End
  # takes the selection from the width field, which has the focus.
  xdotool key End
  press_button
  start_drag_source --text 'dropped'
  local field
  for field in Edit1:412:20 Edit2:340:68 Edit3:340:100 Edit4:440:172 Edit5:440:200 \
    Edit6:440:230; do
    IFS=: read -r name x y <<<"$field"
    drag_to "$x" "$y"
    expect_eq "the answer to a drag of text onto $name" "$answer" copy
    latest_drag_says 'ended copy' || fail "a drag of text onto $name: $seen"
  done
  stop_drag_source
  x_focus "$window"
  expect_field_after_tabs "the first result line" 1 'Размер печатаемого снимка: 17 см x 3 смdropped'
  expect_field_after_tabs "the second result line" 1 \
    'Точнее: 17.3397333333333 см x 3.38666666666667 смdropped'
  expect_field_after_tabs "the third result line" 1 \
    'Размер снимка при dpi 600 составит: 8 см x 1 смdropped'
  expect_field_after_tabs "the resolution field" 1 300dropped
  expect_field_after_tabs "the width field" 1 2048dropped
  expect_field_after_tabs "the height field" 1 400dropped
  expect_no_dialog "for the drags"
  [ -s "$work/stdout" ] && fail "the program wrote to standard output"
  expect_stderr_only
  kill "$program_pid"
}

# A picture dropped while the error dialog is open waits for the dialog: after OK the program
# goes on, the size fills in, and Calculate runs for it, which, with the resolution still not a
# number, brings the ordinary report again.
check_drop_during_dialog() {
  need_pictures
  x_start_server 1024x768
  start_program
  xdotool type abc
  press_button
  wait_for_dialog abc
  start_drag_source "file://$pictures/orientation-6.jpg"
  drag_to 3 45
  expect_eq "the window's answer during the dialog" "$answer" copy
  latest_drag_says 'ended copy' || fail "the drop during the dialog: $seen"
  stop_drag_source
  still_running "after a drop during the error dialog"
  answer_dialog Return goes-on
  wait_for_dialog "abc, from the dropped picture's Calculate"
  answer_dialog Return goes-on
  expect_eq "reports" "$(grep -c '^TApplication.HandleException "abc" is an invalid float$' \
    "$work/stdout")" 2
  grep -q 'another exception' "$work/stdout" && fail "a report during a report"
  xdotool key shift+Tab shift+Tab  # from the button, which has the focus, to the width field
  wait_for "the width field to show 100" field_shows 100
  expect_field_after_tabs "the height field" 1 400
  expect_no_dialog "after the second report"
  expect_stderr_only
  kill "$program_pid"
}

# The message about a file destroyed by another client: the program goes on as after OK.
check_message_destroyed() {
  need_pictures
  x_start_server 1366x768
  program_args=("$pictures/text.jpg")
  start_program
  wait_for "the message about text.jpg" x_find_window Quillfen
  xdotool windowclose "$x_found"
  wait_for "the message to go" x_window_gone "$x_found"
  still_running "after its message was destroyed"
  x_focus "$window"
  expect_field_after_tabs "the width field" 1 2048
  expect_no_dialog "after the message was destroyed"
  expect_stderr_only 'Gdk-WARNING \*\*: .*GdkWindow 0x[0-9a-f]* unexpectedly destroyed$'
  kill "$program_pid"
}

# The message about a file that gives no size: waits for it, and reads its text.
expect_message() {  # file, reason (none: any reason)
  wait_for "the message about $1" x_find_window Quillfen
  dialog=$x_found
  x_focus "$dialog"
  [ $# -lt 2 ] && return 0
  wait_for "the message about $1 to read as expected" dialog_text_is "Размер снимка не удалось узнать из файла
$1

$2"
}

peak_kib() {  # process
  awk '/^VmHWM/ {print $2}' "/proc/$1/status"
}

# Sparse files of gigabytes (a few KiB on the disk) that today's formats and gdk-pixbuf's
# loaders would read to their end: each is answered, with the program's peak memory at most
# 64 MiB above an idle window's, and no temporary file left (TMPDIR is a folder of the test's).
# (No window manager: a message, not the main window, becomes the active window.)
# The memory bound is skipped in the sanitizer build, whose quarantine keeps freed memory.
check_picture_giants() {
  x_start_server 1366x768
  mkdir "$work/tmp" "$work/giants"
  local giants=$work/giants idle peak name
  start_program TMPDIR="$work/tmp"
  idle=$(peak_kib "$program_pid")
  kill "$program_pid"
  wait_for_end
  printf 'icns\xff\xff\xff\xff' >"$giants/icon.icns" && truncate -s 4G "$giants/icon.icns"
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">' >"$giants/drawing.svg"
  truncate -s 1G "$giants/drawing.svg"
  printf '/* XPM */\nstatic char *x[] = {\n"10 10 2 1",\n' >"$giants/pixmap.xpm"
  truncate -s 3G "$giants/pixmap.xpm"
  printf '\0\0\0\x1cftypavif\0\0\0\0avifmif1miaf' >"$giants/photo.avif"
  truncate -s 1G "$giants/photo.avif"
  printf '\xff\xd8' >"$giants/photo.jpg" && truncate -s 10G "$giants/photo.jpg"
  local whole_file='Размер этого изображения не узнать, не прочитав весь файл, а файл слишком велик.'
  local damaged='Заголовок изображения повреждён: файл испорчен или записан не до конца.'
  for name in icon.icns drawing.svg pixmap.xpm photo.avif photo.jpg; do
    program_args=("$giants/$name")
    start_program TMPDIR="$work/tmp"
    case $name in
      # The drawing's root element and the XPM's values line come first.
      pixmap.xpm | drawing.svg)
        x_focus "$window"
        xdotool key Tab
        wait_for "the width field to show 10" field_shows 10
        ;;
      # libheif finds no metadata box where the header ends; the JPEG has no frame header.
      photo.avif | photo.jpg) expect_message "$giants/$name" "$damaged" ;;
      *) expect_message "$giants/$name" "$whole_file" ;;
    esac
    peak=$(peak_kib "$program_pid")
    echo "$name: peak memory $peak KiB, $((peak - idle)) KiB above an idle window's"
    [ "$max_growth" == - ] || ((peak - idle <= 65536)) ||
      fail "$name: peak memory $peak KiB, more than 64 MiB above an idle window's ($idle KiB)"
    expect_stderr_only
    kill "$program_pid"
    wait_for_end
    [ -z "$(ls -A "$work/tmp")" ] || fail "$name: a temporary file was left: $(ls -A "$work/tmp")"
  done
}

writer_waits_in_open() {  # process
  seen="the writer's wait channel: $(cat "/proc/$1/wchan" 2>&1)"
  [ "$(cat "/proc/$1/wchan" 2>/dev/null)" == wait_for_partner ]
}

inotify_saw_open() {
  seen="$(grep -c OPEN "$work/opens") openings seen"
  grep -q OPEN "$work/opens"
}

# A named pipe and a device, named as pictures, are never opened, seen from outside: a writer
# of the pipe waits in open() until somebody opens it for reading, and inotify reports every
# opening of the device. Each gets a message that says what it is.
check_special_files() {
  x_start_server 1366x768
  local not_a_file='Это не файл, а папка, устройство или канал: такое не открывается.'
  mkfifo "$work/pipe.jpg"
  (exec 3>"$work/pipe.jpg") &
  local writer=$!
  wait_for "the pipe's writer to wait for a reader" writer_waits_in_open "$writer"
  program_args=("$work/pipe.jpg")
  start_program
  expect_message "$work/pipe.jpg"
  # An opening for reading would have woken the writer for good.
  writer_waits_in_open "$writer" || fail "the program opened the pipe: $seen"
  expect_message "$work/pipe.jpg" "$not_a_file"
  kill "$program_pid"
  wait_for_end
  : <"$work/pipe.jpg"
  wait "$writer"

  "${x_tied[@]}" inotifywait -m -e open /dev/zero >"$work/opens" 2>"$work/inotify" &
  x_watch inotifywait $!
  wait_for "inotifywait to watch /dev/zero" grep -q 'Watches established' "$work/inotify"
  program_args=(/dev/zero)
  start_program
  expect_message /dev/zero
  # Events come in order: once our own opening is reported, one of the program's would have been.
  : </dev/zero
  wait_for "inotifywait to report our own opening of /dev/zero" inotify_saw_open
  expect_eq "openings of /dev/zero" "$(grep -c OPEN "$work/opens")" 1
  expect_message /dev/zero "$not_a_file"
  expect_stderr_only
  x_unwatch inotifywait
  kill "$program_pid"
}

# --help and --version say what the program takes; an unknown option is refused; GTK's own
# options still work.
check_command_line() {
  # GLib writes the help in the locale's character set: its "…" is "?" in an ASCII one (LANG=C).
  LC_ALL=C.UTF-8 "${program[@]}" --help >"$work/help" 2>"$work/stderr"
  expect_eq "--help: exit status" "$?" 0
  grep -q '^  quillfen \[OPTION…\] \[PICTURE…\]$' "$work/help" || fail "--help: $(head -n 3 "$work/help")"
  grep -q -e '--version' "$work/help" || fail "--help does not name --version"
  grep -q -e '--help-gtk' "$work/help" || fail "--help does not name GTK's options"
  expect_stderr_only
  expect_eq "--version" "$("${program[@]}" --version 2>"$work/stderr")" "quillfen $QUILLFEN_VERSION"
  expect_stderr_only
  "${program[@]}" --no-such-option >"$work/stdout" 2>"$work/stderr"
  expect_eq "an unknown option: exit status" "$?" 1
  expect_eq "an unknown option: standard error" "$(cat "$work/stderr")" \
    $'quillfen: Unknown option --no-such-option\nRun \'quillfen --help\' to see the options.'
  [ -s "$work/stdout" ] && fail "an unknown option: the program wrote to standard output"
  x_start_server 800x600
  program_args=("--display=$DISPLAY" --name=quillfen-test)
  start_program DISPLAY=:65000
  xprop -id "$window" WM_CLASS | grep -q '"quillfen-test"' || fail "--name did not name the window"
  expect_stderr_only
  kill "$program_pid"
}

[[ $case_name == *-ru ]] && use_russian_locale
case "${case_name%-ru}" in
  x-server-gone) check_x_server_gone ;;
  sigterm) check_sigterm ;;
  stdout-pipe-closed) check_lost_stdout pipe ;;
  stdout-closed) check_lost_stdout closed ;;
  stdout-pipe-full) check_full_stdout pipe ;;
  stdout-terminal-full) check_full_stdout terminal ;;
  stdout-socket-full) check_full_stdout socket ;;
  placement-1920x1080) check_placement 1920x1080 732 415 ;;
  placement-1366x768) check_placement 1366x768 455 259 ;;
  close) check_close ;;
  no-display) check_no_display ;;
  calculate) check_calculate ;;
  errors) check_errors ;;
  cancel-by-frame) check_cancel_by_frame ;;
  long-text) check_long_text wm ;;
  long-text-no-wm) check_long_text none ;;
  long-text-gail) check_long_text wm gail ;;
  dialog-destroyed) check_destroyed dialog ;;
  dialog-destroyed-valgrind) check_destroyed dialog valgrind ;;
  window-destroyed) check_destroyed window ;;
  picture-argument) check_picture_argument "$pictures/phone.jpg" 3024 4032 "${phone_lines[@]}" ;;
  picture-argument-dpi)
    # --dpi puts its resolution in the field as typed there, and the picture is worked out at it:
    # 3024 / 240 * 2.54 = 32.004 and 4032 / 240 * 2.54 = 42.672 cm, half that at 480 dpi.
    shown_resolution=240
    check_picture_argument_with --dpi 240 "$pictures/phone.jpg" -- 3024 4032 \
      'Размер печатаемого снимка: 32 см x 42 см' 'Точнее: 32.004 см x 42.672 см' \
      'Размер снимка при dpi 480 составит: 16 см x 21 см'
    ;;
  picture-raw)
    # A DNG whose first directory is a small preview: the size shown is the raw picture's as
    # LibRaw develops it (96 x 64), turned by its orientation.
    check_picture_argument "$pictures/preview-first-orientation-6.dng" 64 96 \
      'Размер печатаемого снимка: 0 см x 0 см' 'Точнее: 0.541866666666667 см x 0.8128 см' \
      'Размер снимка при dpi 600 составит: 0 см x 0 см'
    ;;
  picture-raw-without-module)
    # The program where its reader modules are not: a raw or HEIF file is then a format that
    # cannot be read, said calmly.
    need_pictures
    # The window's own program, which the command runs (or which stands in for it).
    window_program=$2
    if [ "$(basename "$2")" == quillfen ]; then
      window_program=$(find "$(dirname "$2")/../lib" -name quillfen-window -type f | head -n 1)
    fi
    cp "$window_program" "$work/quillfen"
    program=("${emulator[@]}" "$work/quillfen")
    for file in preview-first.dng stored-64x48.heic; do
      check_no_picture_argument "$pictures/$file" \
        "Размер снимка не удалось узнать из файла
$pictures/$file

Это не изображение, или изображение в формате, который не удаётся прочитать."
      wait_for_end
      x_session_end
    done
    ;;
  picture-uri)
    need_pictures
    check_picture_argument "file://$pictures/name%20with%20spaces%20%FF%FE.jpg" 100 400 \
      'Размер печатаемого снимка: 0 см x 3 см' 'Точнее: 0.846666666666667 см x 3.38666666666667 см' \
      'Размер снимка при dpi 600 составит: 0 см x 1 см'
    ;;
  picture-not-a-picture)
    need_pictures
    check_no_picture_argument "$pictures/text.jpg" \
      "Размер снимка не удалось узнать из файла
$pictures/text.jpg

Это не изображение, или изображение в формате, который не удаётся прочитать."
    ;;
  picture-no-permission)
    need_pictures
    # Root may read any file: the program runs without that right.
    (($(id -u) == 0)) && program_prefix=(setpriv --bounding-set=-dac_override,-dac_read_search)
    check_no_picture_argument "$pictures/unreadable.jpg" \
      "Размер снимка не удалось узнать из файла
$pictures/unreadable.jpg

Нет прав на чтение этого файла."
    ;;
  picture-remote)
    check_no_picture_argument "https://example.invalid/photo.jpg" \
      "Размер снимка не удалось узнать из файла
https://example.invalid/photo.jpg

Это не файл этого компьютера: открываются только локальные файлы."
    ;;
  picture-malformed-uri)
    check_no_picture_argument "file:///a.jpg%00.png" "Размер снимка не удалось узнать из файла
file:///a.jpg%00.png

Адрес файла записан с ошибкой."
    ;;
  picture-name-with-colon) check_picture_name img:1.jpg img:1.jpg ;;
  picture-through-linked-folder)
    mkdir -p "$work/folder/real/sub"
    ln -s real/sub "$work/folder/lnk"
    check_picture_name real/f.jpg lnk/../f.jpg
    ;;
  picture-after-end-of-options)
    # A picture of another size named "--", which must not be taken for an argument.
    need_pictures
    mkdir -p "$work/folder"
    cp "$pictures/picture.png" "$work/folder/--"
    check_picture_name -x.jpg -- -x.jpg
    ;;
  open-with-gtk-launch) check_open_with gtk-launch ;;
  open-with-gio-launch) check_open_with gio ;;
  picture-message-destroyed) check_message_destroyed ;;
  picture-drop) check_picture_drop ;;
  drop-everywhere) check_drop_everywhere ;;
  drop-actions) check_drop_actions ;;
  drop-during-dialog) check_drop_during_dialog ;;
  command-line) check_command_line ;;
  picture-giants) check_picture_giants ;;
  special-files) check_special_files ;;
  *) fail "unknown case" ;;
esac
echo "ok [$case_name]"
