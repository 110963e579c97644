#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb with one screen of the given size, on a display
# number that the server picks itself, so that any number of these can start side by side.
# Usage: with_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENT]...
set -uo pipefail
screen=$1
shift
work=$(mktemp -d)
source "$(dirname "$0")/e2e/x_session.sh"
trap 'x_session_end; rm -rf "$work"' EXIT
x_start_server "$screen"
# In the background, so that a signal to this script is handled at once (see x_session.sh); the
# command keeps the standard input it was given.
"${x_tied[@]}" "$@" <&0 &
wait $!
