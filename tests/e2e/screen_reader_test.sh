#!/usr/bin/env bash
# The program with a screen reader: Orca, on an X server of its own with a session bus and the
# accessibility bus that it starts, driven with real keys (xdotool), and checked by what Orca
# says. Orca runs with speech on but no speech server, so that it speaks nothing aloud and
# writes each utterance to its debug file ("SPEECH OUTPUT: '...'"); every step waits for the
# utterance that it expects (tests/e2e/x_session.sh), never for a time.
# Usage: screen_reader_test.sh CASE PROGRAM
#   window   Tab through the window, Calculate, review the megapixel readout
#   picture  a picture named on the command line fills in the size: the new results are spoken
#   dialogs  the error report: its text and buttons in order
#   message  the message about a file that is not a picture
#   late-registry  the registry answers the program only once its window is active and focused
# QUILLFEN_KEEP=FOLDER keeps a failed session's files there (Orca's debug file among them).
set -uo pipefail

case_name=$1
program=$2
title='Расчет размера печатаемого изображения'
phone='Размер печатаемого снимка: 25 см x 34 см. Точнее: 25.6032 см x 34.1376 см. Размер снимка при dpi 600 составит: 12 см x 17 см. Мегапиксели: 12.192768.'
results='Размер печатаемого снимка: 17 см x 13 см. Точнее: 17.3397333333333 см x 13.0048 см. Размер снимка при dpi 600 составит: 8 см x 6 см. Мегапиксели: 3.145728.'
work=$(mktemp -d)
# Orca starting, and loading its script for the program, takes seconds of processor time: on a
# busy machine the bound on each wait is longer than the other sessions'.
: "${QUILLFEN_E2E_WAIT:=180}"
source "$(dirname "$0")/x_session.sh"
# Orca answers SIGTERM only between its calls on the buses; it has nothing to save.
# A registry stopped by a case goes on, to end with the session.
trap 'kill -CONT ${stopped_registry:-} 2>/dev/null; kill -KILL "${orca_pid:-}" 2>/dev/null
  x_session_end; rm -rf "$work"' EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  [ -n "${QUILLFEN_KEEP:-}" ] && cp -r "$work" "$QUILLFEN_KEEP"
  if [ -s "$work/spoken" ]; then tail -n 15 "$work/spoken" | sed 's/^/  Orca said: /'; fi
  [ -s "$work/orca.log" ] && tail -n 5 "$work/orca.log" | sed 's/^/  orca: /'
  [ -s "$work/stderr" ] && head -n 5 "$work/stderr" | sed 's/^/  program: /'
  exit 1
}

# Orca's settings: its own folders, English role names, speech without a speech server (a
# factory module that does not exist), no braille, no echo of the keys pressed, and its debug
# file written line by line.
configure_screen_reader() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
  export XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/runtime
  # Settings in memory, for this session alone (the desktop's settings service is not needed).
  export GSETTINGS_BACKEND=memory
  mkdir -p "$work/orca" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  cat >"$work/orca/orca-customizations.py" <<'EOF'
import orca.debug as debug
import orca.settings as settings
# Each line as soon as it is written, for the test that reads it.
debug.debugFile.reconfigure(line_buffering=True)
settings.enableSpeech = True
settings.speechServerFactory = "no_speech_server"
settings.speechFactoryModules = []
settings.enableBraille = False
settings.enableKeyEcho = False
settings.enableEchoByCharacter = False
settings.enableEchoByWord = False
EOF
}

# The session bus, which starts the accessibility bus when the first program asks for it.
start_session_bus() {
  "${x_tied[@]}" dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" \
    >/dev/null 2>"$work/dbus.log" &
  x_watch dbus-daemon $!
  wait_for "the session bus's address" grep -q '^unix:' "$work/bus"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
}

# Orca as its own launcher starts it (/usr/bin/orca), less the launcher's refusal to start while
# any other process of this user is named orca: each session here has its own buses and its own
# Orca, and others may run side by side.
start_screen_reader() {
  local launcher='
import sys
launcher = {"__name__": "orca_launcher", "__file__": "/usr/bin/orca"}
exec(compile(open("/usr/bin/orca").read(), "/usr/bin/orca", "exec"), launcher)
launcher["otherOrcas"] = lambda: []
launcher["setProcessName"] = lambda name: None
sys.exit(launcher["main"]())'
  LC_ALL=C.UTF-8 "${x_tied[@]}" /usr/bin/python3 -c "$launcher" -u "$work/orca" \
    --debug-file="$work/orca.debug" >"$work/orca.log" 2>&1 &
  orca_pid=$!
  x_watch orca "$orca_pid"
  wait_for "Orca to start" said_exactly 'Screen reader on.'
}

# Each utterance in Orca's debug file on a line of its own (an utterance's own line breaks and
# carriage returns become " / "), into $work/spoken.
collect_speech() {
  awk '
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ - / { flush(); entry = $0; next }
    { entry = entry " / " substr($0, 19) }
    END { flush() }
    function flush() {
      if (match(entry, /SPEECH OUTPUT: \047/)) {
        text = substr(entry, RSTART + RLENGTH)
        sub(/\047(\{|\[).*$/, "", text)
        gsub(/\r/, " / ", text)
        print text
      }
      entry = ""
    }' "$work/orca.debug" 2>/dev/null >"$work/spoken"
}

said_exactly() {  # utterance
  collect_speech
  seen=$(tail -n 1 "$work/spoken")
  grep -qxF -- "$1" "$work/spoken"
}

# Since the last mark: what Orca said after it.
mark() {
  collect_speech
  marked=$(wc -l <"$work/spoken")
}

said_since_mark() {  # utterance
  collect_speech
  seen=$(tail -n +"$((marked + 1))" "$work/spoken" | tr '\n' '|')
  tail -n +"$((marked + 1))" "$work/spoken" | grep -qxF -- "$1"
}

said_anything_since_mark() {
  collect_speech
  seen="$(wc -l <"$work/spoken") utterances in all"
  (($(wc -l <"$work/spoken") > marked))
}

# Presses a key and waits for each utterance that should follow, in any order, or for anything
# said when none is given.
press_and_hear() {  # key, utterance...
  mark
  xdotool key --clearmodifiers "$1"
  local key=$1
  shift
  (($# > 0)) || wait_for "Orca to say anything after $key" said_anything_since_mark
  for utterance in "$@"; do
    wait_for "Orca to say '$utterance' after $key" said_since_mark "$utterance"
  done
}

# Tab to the next control, which Orca should announce by its name (the first utterance after
# the Tab) and then the other utterances given.
tab_to() {  # name utterance, utterance...
  mark
  xdotool key Tab
  wait_for "Orca to say anything after Tab" said_anything_since_mark
  local first
  first=$(tail -n +"$((marked + 1))" "$work/spoken" | head -n 1)
  [ "$first" == "$1" ] || fail "Tab: Orca said '$first' before naming the control ('$1')"
  for utterance in "$@"; do
    wait_for "Orca to say '$utterance' for the control after Tab" said_since_mark "$utterance"
  done
}

times_said() {  # utterance
  collect_speech
  grep -cxF -- "$1" "$work/spoken"
}

# The program with the accessibility toolkit and its bridge to the accessibility bus, as a
# desktop with a screen reader starts programs.
launch_program() {  # argument...
  GTK_MODULES=gail:atk-bridge "${x_tied[@]}" "$program" "$@" >/dev/null 2>"$work/stderr" &
  program_pid=$!
  x_watch program "$program_pid"
}

start_program() {  # argument...
  launch_program "$@"
  x_wait_for_window "$title" "the main window"
}

# The window's title, and then its first field: Orca's first words about the program.
hear_window_start() {
  wait_for "Orca to read the first field" said_exactly 'Выбранное значение dpi при печати text.'
  local heard
  heard=$(grep -vxF 'Screen reader on.' "$work/spoken" | head -n 2 | tr '\n' '|')
  [ "$heard" == "$title frame.|Выбранное значение dpi при печати text.|" ] ||
    fail "at start Orca said '$heard', not the title and then the first field"
}

check_window() {
  start_program
  hear_window_start
  wait_for "Orca to give its units" said_exactly 'точек на дюйм.'
  tab_to 'Размер фотографии по горизонтали text.' '2048 selected.' 'точек.'
  tab_to 'Размер фотографии по вертикали text.' '1536 selected.' 'точек.'
  tab_to 'Рассчитать push button.'
  press_and_hear space "$results"
  # The focus stayed on the button: Tab goes on to the result fields, each read whole.
  local units='ширина x высота в сантиметрах.'
  tab_to 'Размер снимка в целых сантиметрах text.' \
    'Размер печатаемого снимка: 17 см x 13 см selected.' "$units"
  tab_to 'Точный размер снимка text.' 'Точнее: 17.3397333333333 см x 13.0048 см selected.' "$units"
  tab_to 'Размер снимка при удвоенном dpi text.' \
    'Размер снимка при dpi 600 составит: 8 см x 6 см selected.' "$units"
  # The megapixel readout is read by the review keys: the line of the focus, then the lines
  # above it up to the readout's.
  tab_to 'Выбранное значение dpi при печати text.'
  local line
  for line in 1 2 3 4 5 6 7 8; do
    press_and_hear KP_Page_Up
    collect_speech
    tail -n 1 "$work/spoken" | grep -q 'Мегапиксели: 3.145728' && break
  done
  tail -n 1 "$work/spoken" | grep -q 'Мегапиксели: 3.145728' ||
    fail "the review keys never reached the megapixel readout"
  expect_once "$results"
}

# Said once and only once: asked after a later utterance, this covers the events before it.
expect_once() {  # utterance
  local count
  count=$(times_said "$1")
  [ "$count" == 1 ] || fail "'$1' said $count times"
}

check_picture() {
  local pictures=${QUILLFEN_PICTURES:?QUILLFEN_PICTURES names the test pictures}
  start_program "$pictures/phone.jpg"
  wait_for "Orca to say the picture's results" said_exactly "$phone"
  tab_to 'Размер фотографии по горизонтали text.' '3024 selected.'
  expect_once "$phone"
}

check_dialogs() {
  start_program
  hear_window_start
  xdotool type abc
  # Orca reads the field's line once it has taken in all that was typed: a Tab while it is still
  # busy with the typing can reach it before the focus moves, and it then keeps the first field
  # as the focus (a user waits to hear what was typed, as here).
  press_and_hear KP_Up 'abc'
  tab_to 'Размер фотографии по горизонтали text.'
  tab_to 'Размер фотографии по вертикали text.'
  tab_to 'Рассчитать push button.'
  press_and_hear space 'alert Error.' \
    '"abc" is an invalid float. /  / Press OK to ignore and risk data corruption. / Press Cancel to kill the program.' \
    'OK push button.'
  press_and_hear Tab
  press_and_hear Tab 'Cancel push button.'
  press_and_hear shift+Tab
  press_and_hear shift+Tab 'OK push button.'
  press_and_hear Return 'Рассчитать push button.'
  expect_once 'alert Error.'
}

# A message that is up when the screen reader comes to the window: Orca reads it as it reads a
# dialog that opens. (The first window of a program that has just started opens before its
# bridge to the accessibility bus knows what Orca listens to: Orca hears no window:activate for
# it, and speaks only the focused button.)
check_message() {
  launch_program /etc/hostname
  x_wait_for_window Quillfen "the message about a file that is not a picture"
  start_screen_reader
  wait_for "Orca to read the message" said_exactly 'alert Warning.'
  wait_for "Orca to read the message's text" said_exactly "Размер снимка не удалось узнать из файла / /etc/hostname /  / Это не изображение, или изображение в формате, который не удаётся прочитать."
  wait_for "Orca to read the message's button" said_exactly 'OK push button.'
}

# The process of the accessibility registry, which Orca's start has started on the accessibility
# bus, into `registry`.
find_registry() {
  local address
  address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress) || fail "no address of the accessibility bus"
  address=${address#"('"}
  address=${address%"',)"}
  registry=$(gdbus call --address "$address" --dest org.freedesktop.DBus \
    --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetConnectionUnixProcessID \
    org.a11y.atspi.Registry) || fail "no accessibility registry on $address"
  [[ $registry =~ ^\(uint32\ ([0-9]+),\)$ ]] || fail "the registry's process: $registry"
  registry=${BASH_REMATCH[1]}
}

# The precise size's field, empty at start, shows a text: more than its background's colour
# inside its frame (the field at (8, 188), 440 x 25 in the design, which this session's server
# draws unscaled; 6 pixels in from each side).
precise_size_drawn() {
  local colours inside="$((440 - 12))x$((25 - 12))+$((8 + 6))+$((188 + 6))"
  import -window "$x_found" "$work/shot.png" 2>/dev/null || {
    seen="no screenshot"
    return 1
  }
  colours=$(convert "$work/shot.png" -crop "$inside" +repage -format %k info:)
  seen="$colours colours inside the precise size's field"
  ((colours > 2))
}

# As on a busy machine: the program's bridge to the accessibility bus learns that a screen
# reader listens only after the window has become active, its field has taken the focus and the
# picture named has been read (the registry, which tells it, is stopped until then). Orca still
# hears the window's title, then the field, and the picture's results.
check_late-registry() {
  local registry
  find_registry
  kill -STOP "$registry"
  stopped_registry=$registry
  start_program "${QUILLFEN_PICTURES:?QUILLFEN_PICTURES names the test pictures}/phone.jpg"
  wait_for "the picture's results to be drawn" precise_size_drawn
  kill -CONT "$registry"
  stopped_registry=
  hear_window_start
  wait_for "Orca to say the picture's results" said_exactly "$phone"
  tab_to 'Размер фотографии по горизонтали text.' '3024 selected.'
  expect_once "$phone"
}

x_start_server 1280x1024
x_start_window_manager
configure_screen_reader
start_session_bus
[ "$case_name" == message ] || start_screen_reader
"check_$case_name"
