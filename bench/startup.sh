#!/usr/bin/env bash
# Start-up of Quillfen against a bare GTK+ 2 program with the same eleven widgets, fonts and
# colours: time to the window being mapped and peak resident memory, medians over RUNS starts
# in turn on one Xvfb. Usage: bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-21}
exec "$(dirname "$0")/../tests/with_xvfb.sh" 1920x1080 "$build/bench/startup_timer" "$runs" "$build/app/quillfen" "$build/bench/bare_window"
