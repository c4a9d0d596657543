#!/usr/bin/env bash
# Runs one test program on an X server of its own:  xvfbtest.sh <width>x<height> <program> [args...]
# Xvfb chooses a free display itself (-displayfd) and says which once it accepts connections, so
# any number of tests, and any other X work on the machine, can start at the same moment without
# two of them taking one display number (xvfb-run -a guesses a number and can lose that race).
set -u
size=$1
shift
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$numberfile"' EXIT
# Up to a minute on a loaded machine; Xvfb usually answers within a tenth of a second.
for _ in $(seq 600); do
  [ -s "$numberfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "xvfbtest: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=$(head -n 1 "$numberfile")
[ -n "$display" ] || { echo "xvfbtest: Xvfb named no display" >&2; exit 1; }
DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
