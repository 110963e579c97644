#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb with one screen of the given size, on a display
# number that the server picks itself, so that any number of these can start side by side.
# Usage: with_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENT]...
set -uo pipefail
screen=$1
shift
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
"$@"
