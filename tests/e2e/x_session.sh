# The X session of an end-to-end check, sourced by program_test.sh, soak.sh and with_xvfb.sh: an
# X server of its own (Xvfb, on a display number that the server picks itself, so that any
# number of sessions can run side by side), the window manager (openbox) where asked, and waits
# for the states the checks go by.
#
# Every wait polls for its state, up to a generous bound (QUILLFEN_E2E_WAIT seconds, 60 unless
# set), checks on each round that the session's processes are still alive, and when it gives up
# says what it waited for and what it last saw, with the logs of the X server and the window
# manager.
#
# The sourcing script sets `work` to a temporary folder, may define `fail MESSAGE` (which must
# not return), and calls x_session_end when it exits.
#
# A stopped script leaves nothing behind. A signal that it can catch (SIGTERM, SIGINT, SIGHUP)
# ends it through its EXIT trap, which ends what it started and removes the folder. SIGKILL
# cannot be caught, and is what CTest 3.25 sends at a test's timeout, to the test's process and
# to each of its descendants: what the script starts is tied to it (x_tied: ended by SIGTERM
# when the script goes, however it goes), and a guard outside its process tree removes the folder
# after it, and the X server's socket file if the server was killed before it could remove it.

x_wait_limit=${QUILLFEN_E2E_WAIT:-60}
x_server_pid=""
x_wm_pid=""
declare -A x_watched=()

if ! declare -F fail >/dev/null; then
  fail() {
    echo "FAIL: $*" >&2
    exit 1
  }
fi

# A signal (ctest stopping a test) ends the script through its EXIT trap, and so the session.
# Bash runs a trap only once the command in the foreground has ended: long commands run in the
# background, waited for with `wait`, which a signal interrupts.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A prefix for a command that gets SIGTERM when this script ends (the kernel's parent-death
# signal), so that it cannot outlive a script that was killed: `"${x_tied[@]}" COMMAND... &`
# makes the command itself a child of the script (setpriv runs it in its own place), and $! is
# its process id.
x_tied=(setpriv --pdeathsig TERM --)

# The guard: a process of its own session (setsid --fork leaves it to init, out of the script's
# process tree), which waits for this script to end, however it ends, and then removes what only
# the script could have removed.
x_guard() {  # script's process id, work folder
  local display socket stat
  # Not a child: polled (the kernel's own record, read without starting a process), a zombie
  # counting as ended, with the script's pause between two looks.
  while read -r stat 2>/dev/null <"/proc/$1/stat" && [[ ${stat##*) } != Z* ]]; do
    read -rt 0.5 _ <>"$2/x_pause"
  done
  display=$(cat "$2/x_display" 2>/dev/null)
  rm -rf "$2"
  [[ $display =~ ^[0-9]+$ ]] || return 0
  # The socket file of a server that nobody listens on any more (the kernel lists the bound
  # sockets); a server that is still ending removes its own. Another server that takes the
  # number later binds a new file.
  socket=/tmp/.X11-unix/X$display
  grep -q " $socket\$" /proc/net/unix || rm -f "$socket"
}

# Every wait polls, and a test waits most of its time: its rounds start no process they can do
# without, as starting one costs a few milliseconds of processor time.
# A pause: a read, with a time limit, from a named pipe that nothing writes to (opened for the
# read alone, so that nothing the session starts inherits it).
mkfifo "$work/x_pause"
x_pause() {  # seconds
  read -rt "$1" _ <>"$work/x_pause"
  return 0
}

setsid --fork bash -c "$(declare -f x_guard); x_guard \"\$@\"" x_guard "$$" "$work" \
  </dev/null >/dev/null 2>&1

# Runs a command with its output and errors into `x_out`, and returns its status: what
# `x_out=$(COMMAND 2>&1)` does, without the subshell that $(...) forks first, which the checks
# would pay on every round of a wait.
x_run() {  # command...
  local file=$work/x_out.$BASHPID status
  "$@" >"$file" 2>&1
  status=$?
  x_read "$file"
  return "$status"
}

# A file's text into `x_out`, its final line breaks dropped (as $(...) drops them).
x_read() {  # file
  x_out=""
  IFS= read -r -d '' x_out <"$1"
  while [[ $x_out == *$'\n' ]]; do x_out=${x_out%$'\n'}; done
  return 0
}

# A process whose end, while the session waits, is a failure: a name to say, and its id.
x_watch() {  # name, pid
  x_watched[$1]=$2
}

x_unwatch() {  # name
  unset "x_watched[$1]"
}

# The session's own logs (the X server's and the window manager's), for a failure message.
x_session_logs() {
  local name
  for name in Xvfb openbox; do
    [ -s "$work/$name.log" ] && sed "s/^/  $name: /" "$work/$name.log" | tail -n 20
  done
  return 0
}

x_check_alive() {  # while doing what
  local name pid status
  # The X server first, then the window manager: the end of either ends the others.
  for name in Xvfb openbox "${!x_watched[@]}"; do
    [ -n "${x_watched[$name]:-}" ] || continue
    pid=${x_watched[$name]}
    kill -0 "$pid" 2>/dev/null && continue
    wait "$pid" 2>/dev/null
    status=$?
    x_unwatch "$name"
    fail "$name (process $pid) ended with status $status $1$(
      printf '\n'
      x_session_logs)"
  done
  return 0
}

# Polls a check until it succeeds. The check may leave what it found in `seen`, which the
# failure then quotes.
wait_for() {  # what, check command...
  local what=$1
  shift
  # (Microseconds; the point that the locale may put in the time is dropped.)
  local deadline=$((${EPOCHREALTIME//[!0-9]/} + x_wait_limit * 1000000))
  seen=""
  until "$@"; do
    x_check_alive "while waiting for $what"
    if ((${EPOCHREALTIME//[!0-9]/} > deadline)); then
      fail "waited $x_wait_limit s for $what; last saw: ${seen:-nothing}$(
        printf '\n'
        x_session_logs)"
    fi
    x_pause 0.05
  done
}

process_ended() {  # pid
  if kill -0 "$1" 2>/dev/null; then
    seen="process $1 still running"
    return 1
  fi
}

# Starts Xvfb with one screen of the given size and points DISPLAY at it.
x_start_server() {  # WIDTHxHEIGHT
  # -noreset: the server stays as it is when its last client leaves (the check tools come and go
  # before the program connects). The display file is emptied first: a script that starts a
  # second session must not read the first server's number from it. No GLX: nothing here draws
  # with OpenGL, and loading Mesa's renderer for it would double the processor time of the
  # server's start, which the suite pays a hundred times.
  : >"$work/x_display"
  "${x_tied[@]}" Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset -extension GLX \
    3>"$work/x_display" >"$work/Xvfb.log" 2>&1 &
  x_server_pid=$!
  x_watch Xvfb "$x_server_pid"
  wait_for "Xvfb to give its display number" x_display_number_written
  export DISPLAY=":$(<"$work/x_display")"
}

# The server writes the number and a newline once it takes connections.
x_display_number_written() {
  local text=""
  IFS= read -r -d '' text <"$work/x_display"
  seen="'$text' in the display file"
  [[ $text =~ ^[0-9]+$'\n'$ ]]
}

# Starts openbox and returns once it manages the screen: the root window names its check window,
# that window exists and names itself, and the root lists _NET_ACTIVE_WINDOW among the supported
# hints (openbox sets the check window before it has the list).
x_start_window_manager() {
  "${x_tied[@]}" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  x_wm_pid=$!
  x_watch openbox "$x_wm_pid"
  wait_for "openbox to manage the screen" x_window_manager_ready
}

x_window_manager_ready() {
  local check own supported
  x_run xprop -root -notype _NET_SUPPORTING_WM_CHECK
  check=$x_out
  if ! [[ $check =~ window\ id\ \#\ (0x[0-9a-f]+) ]]; then
    seen="root $check"
    return 1
  fi
  check=${BASH_REMATCH[1]}
  x_run xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK
  own=$x_out
  if ! [[ $own =~ window\ id\ \#\ (0x[0-9a-f]+) ]] || ((BASH_REMATCH[1] != check)); then
    seen="root names check window $check, which has: $own"
    return 1
  fi
  x_run xprop -root -notype _NET_SUPPORTED
  supported=$x_out
  if ! [[ $supported =~ _NET_ACTIVE_WINDOW[,[:space:]] || $supported =~ _NET_ACTIVE_WINDOW$ ]]; then
    seen="check window $check; root ${supported:0:200}"
    return 1
  fi
}

# The windows whose title is exactly the given one, all or only the viewable ones, as decimal
# ids into the array `x_named`. (The tree names each window by its title, in the locale's
# encoding, after its id.)
x_windows_named() {  # title, [viewable]
  local tree=$work/x_tree.$BASHPID line id
  x_named=()
  LC_ALL=C.UTF-8 xwininfo -root -tree >"$tree"
  while IFS=' ' read -r id line; do
    [[ $line == "\"$1\": ("* ]] || continue
    if [ "${2:-}" == viewable ]; then
      x_run xwininfo -id "$id"
      [[ $x_out == *'Map State: IsViewable'* ]] || continue
    fi
    x_named+=($((id)))
  done <"$tree"
}

# The mapped window with the given title, into `x_found`.
x_find_window() {  # title
  x_windows_named "$1" viewable
  x_found=${x_named[0]:-}
  seen="no viewable window named '$1'"
  [ -n "$x_found" ]
}

# Waits for a window with the given title to be mapped and, with a window manager, active;
# leaves its id in `x_found`.
x_wait_for_window() {  # title, what to call it
  wait_for "$2 to be mapped" x_find_window "$1"
  if [ -n "$x_wm_pid" ]; then wait_for "$2 to become active" x_is_active "$x_found"; fi
}

x_is_active() {  # window
  x_run xprop -root -notype _NET_ACTIVE_WINDOW
  seen="root $x_out"
  [[ $x_out =~ window\ id\ \#\ (0x[0-9a-f]+) ]] && ((BASH_REMATCH[1] == $1))
}

x_has_focus() {  # window
  x_run xdotool getwindowfocus -f
  seen="the focus on $x_out"
  [[ $x_out =~ ^[0-9]+$ ]] && ((x_out == $1))
}

# Gives a window the keyboard, through the window manager when there is one, and returns once
# it has it.
x_focus() {  # window
  if [ -n "$x_wm_pid" ]; then
    x_is_active "$1" || xdotool windowactivate "$1"
    wait_for "window $1 to become active" x_is_active "$1"
  else
    xdotool windowfocus "$1"
    wait_for "window $1 to get the keyboard focus" x_has_focus "$1"
  fi
}

x_window_gone() {  # window
  x_run xwininfo -id "$1" || return 0  # destroyed
  [[ $x_out =~ Map\ State:\ [A-Za-z]* ]]
  seen="window $1 ${BASH_REMATCH[0]}"
  [[ $x_out != *'Map State: IsViewable'* ]]
}

# No window of this title exists, mapped or not. Asked after the program has answered a later
# request, this covers every window that its earlier events made.
x_no_window_named() {  # title
  x_windows_named "$1"
  seen="window(s) ${x_named[*]}"
  ((${#x_named[@]} == 0))
}

# The text a selection (primary or clipboard) holds is the expected one. The owner answers in
# turn with its events, so a program's answer reflects every key and click sent before.
x_selection_is() {  # selection, expected text
  timeout 10 xclip -o -selection "$1" >"$work/x_selection" 2>/dev/null
  x_read "$work/x_selection"
  seen="'${x_out:0:200}'"
  ((${#x_out} <= 200)) || seen+="... (${#x_out} characters)"
  [ "$x_out" == "$2" ]
}

# The same, byte for byte against a file (for long texts and line breaks).
x_selection_matches() {  # selection, file
  timeout 10 xclip -o -selection "$1" >"$work/x_selection" 2>/dev/null
  seen="$(wc -c <"$work/x_selection") bytes beginning '$(head -c 60 "$work/x_selection")'"
  cmp -s "$work/x_selection" "$2"
}

# The outer frame of a window (itself without a window manager) as "X Y WIDTH HEIGHT", borders
# included, into `x_frame`.
x_frame_of() {  # window
  local id=$1 root parent info
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ {print $4}')
    [ -n "$parent" ] || fail "no parent for window $id"
    ((parent == root)) && break
    id=$parent
  done
  # A child of the root: its relative position is its border's outer corner on the screen.
  info=$(xwininfo -id "$id")
  x_frame=$(awk -F: '
    /Relative upper-left X/ {x = $2 + 0}
    /Relative upper-left Y/ {y = $2 + 0}
    /Border width/ {b = $2 + 0}
    /Width/ {w = $2 + 0}
    /Height/ {h = $2 + 0}
    END {print x, y, w + 2 * b, h + 2 * b}' <<<"$info")
}

# Ends whatever the session started (the X server last) and waits for it. What is still running
# x_wait_limit seconds after its SIGTERM is killed, and the test fails naming it, rather than
# wait until CTest stops the test.
x_session_end() {
  local pids pid
  x_stuck=""
  pids=$(jobs -p)
  for pid in $pids; do
    [ "$pid" == "$x_server_pid" ] || kill "$pid" 2>/dev/null
  done
  for pid in $pids; do
    [ "$pid" == "$x_server_pid" ] || x_reap "$pid"
  done
  if [ -n "$x_server_pid" ]; then
    kill "$x_server_pid" 2>/dev/null
    x_reap "$x_server_pid"
  fi
  [ -z "$x_stuck" ] || fail "at the end of the session:$x_stuck"
  return 0
}

# Waits for a child sent SIGTERM to end; one still running after the time limit is killed, and
# added to `x_stuck` with its state and where in the kernel it waits.
x_reap() {  # pid
  local deadline=$((${EPOCHREALTIME//[!0-9]/} + x_wait_limit * 1000000)) stat state name wchan
  while read -r stat 2>/dev/null <"/proc/$1/stat" && state=${stat##*) } && [[ $state != Z* ]]; do
    if ((${EPOCHREALTIME//[!0-9]/} > deadline)); then
      for name in "${!x_watched[@]}" ""; do
        [ "${x_watched[$name]:-}" == "$1" ] && break
      done
      read -r wchan 2>/dev/null <"/proc/$1/wchan"
      x_stuck+=" ${name:-$(cat "/proc/$1/comm" 2>/dev/null)} (process $1) still running"
      x_stuck+=" $x_wait_limit s after SIGTERM, state ${state%% *}, waiting in ${wchan:-?};"
      kill -KILL "$1" 2>/dev/null
      break
    fi
    x_pause 0.05
  done
  wait "$1" 2>/dev/null
}
