#!/usr/bin/env bash
# A test session that is stopped leaves nothing behind: no X server, window manager or watched
# process, no X server socket, no temporary folder. Each way of stopping it is tried on two
# sessions: one of x_session.sh with openbox and a watched process, and tests/with_xvfb.sh
# running a command.
#   term         SIGTERM to the script (a user's kill; CTest's TIMEOUT_SIGNAL_NAME)
#   kill-tree    SIGKILL to the script and each of its descendants, each stopped first so that
#                it cannot start more: what CTest 3.25 does at a test's timeout
#   kill-script  SIGKILL to the script alone (the kernel's out-of-memory killer, say)
# Usage: session_cleanup_test.sh
# (session_cleanup_test.sh session READY_FILE is the session under test.)
set -uo pipefail
here=$(dirname "$0")

if [ "${1:-}" == session ]; then
  work=$(mktemp -d)
  source "$here/x_session.sh"
  trap 'x_session_end; rm -rf "$work"' EXIT
  x_start_server 640x480
  x_start_window_manager
  "${x_tied[@]}" sleep infinity &
  x_watch sleeper $!
  echo "${DISPLAY#:} $! $x_wm_pid" >"$2.part"
  mv "$2.part" "$2"
  wait $!
  exit
fi

fail() {
  echo "FAIL [$way, $subject]: $*"
  exit 1
}

# The test's own folder: the sessions make theirs in it.
own=$(mktemp -d)
session=""
trap '[ -n "$session" ] && kill -TERM "$session" 2>/dev/null; rm -rf "$own"' EXIT
export TMPDIR=$own/tmp
wait_limit=${QUILLFEN_E2E_WAIT:-60}

# Not gone, nor a zombie that nobody has reaped yet.
process_alive() {  # pid
  [[ $(ps -o stat= -p "$1") == [^Z]* ]]
}

kill_tree() {  # pid
  local child
  kill -STOP "$1" 2>/dev/null
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null
}

# What is left of the session, in `left` (empty when nothing is).
leftovers() {  # pids...
  local pid
  left=""
  for pid in "$@"; do process_alive "$pid" && left+="process $pid ($(tr '\0' ' ' \
    <"/proc/$pid/cmdline" 2>/dev/null)); "; done
  grep -q "X11-unix/X$display\$" /proc/net/unix && left+="a server listening on :$display; "
  [ -e "/tmp/.X11-unix/X$display" ] && left+="the socket file of :$display; "
  [ -n "$(ls -A "$TMPDIR")" ] && left+="in the temporary folder: $(ls -A "$TMPDIR"); "
  [ -z "$left" ]
}

# Polls for a state, up to the bound; `what` names it for the failure.
wait_until() {  # what, check command...
  local what=$1 deadline=$((SECONDS + wait_limit))
  shift
  until "$@"; do
    ((SECONDS > deadline)) && fail "waited $wait_limit s for $what; left: ${left:-?}"
    sleep 0.05
  done
}

session_ready() {
  [ -s "$own/ready" ] && return 0
  process_alive "$session" || fail "the session ended: $(head -n 5 "$own/log")"
  return 1
}

script_ended() {
  left="the script (process $session)"
  ! process_alive "$session"
}

stop_and_check() {  # way, subject
  way=$1
  subject=$2
  rm -rf "$own/ready" "$TMPDIR"
  mkdir "$TMPDIR"
  if [ "$subject" == x_session ]; then
    "$0" session "$own/ready" >"$own/log" 2>&1 &
  else
    # shellcheck disable=SC2016
    "$here/../with_xvfb.sh" 640x480 bash -c \
      'echo "${DISPLAY#:} $$ -" >"$1.part"; mv "$1.part" "$1"; exec sleep infinity' \
      _ "$own/ready" >"$own/log" 2>&1 &
  fi
  session=$!
  wait_until "the session to start" session_ready
  local server watched wm
  read -r display watched wm <"$own/ready"
  server=$(pgrep -P "$session" -x Xvfb)
  [[ $server =~ ^[0-9]+$ ]] || fail "no X server started by the session: $server"
  case $way in
    term) kill -TERM "$session" ;;
    kill-tree) kill_tree "$session" ;;
    kill-script) kill -KILL "$session" ;;
  esac
  wait_until "the session's script to end" script_ended
  wait "$session" 2>/dev/null
  local pids=("$server" "$watched")
  [ "$wm" != - ] && pids+=("$wm")
  wait_until "the session's X server, processes and folder to go" leftovers "${pids[@]}"
  echo "ok: $way, $subject"
}

for way in term kill-tree kill-script; do
  for subject in x_session with_xvfb; do
    stop_and_check "$way" "$subject"
  done
done
