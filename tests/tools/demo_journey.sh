#!/usr/bin/env bash
# The demo as a new user meets it, driven through the X server as a person would (xdotool), on a
# display of its own (run under cmake/xvfbtest.sh):
#   1. the update offer that appears at start is accepted with "现在升级"; the program ends for the
#      update installer, whose "启动Tavoro" starts it again from the demo's folder, and the demo's
#      fake platform still answers;
#   2. the restarted program's login window is opened from the status strip and left open across
#      the break in the demo timetable: the class board does not cover it, and starts once it closes;
#   3. Ctrl-C (SIGINT to the demo's process group, as a terminal sends it) ends the demo: no process
#      of the demo's folder is left (the restarted program runs in a session of its own), and the
#      folder is gone;
#   4. a demo whose program cannot start (another copy of it holds the account's single-instance
#      lock) says why and ends with a failure.
# Arguments: the source folder and the build folder.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
# The program's single-instance lock lies in this run's own folder: no other program of the account
# is met.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
demo_pid=""
# The processes of the demo's folder (their id and command): the program and whatever it started
# carry the demo's application folder in their environment.
demo_left() {
  {
    grep -lzxF -- "ANSWER_APP_DIR=$demo_dir/app" /proc/[0-9]*/environ 2>/dev/null || true
    grep -lzF -- "$demo_dir/app/" /proc/[0-9]*/cmdline 2>/dev/null || true
  } | sed -E 's|^/proc/([0-9]+)/.*|\1|' | sort -u | while read -r pid; do
    [ "$pid" != $$ ] && ps -o pid=,args= -p "$pid" 2>/dev/null || true
  done
}
cleanup() {
  if [ -n "$demo_pid" ]; then
    # The demo's own Ctrl-C: it ends its programs and fakes and removes its folders.
    kill -INT -- "-$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  # Whatever a failed run left is not left to the next test.
  for pid in $(demo_left | awk '{print $1}'); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
demo_dir=/nonexistent

fail() {
  echo "FAIL: $*" >&2
  echo "--- demo output (last 40 lines)" >&2
  tail -n 40 "$work/demo.log" >&2 || true
  exit 1
}

# Waits up to $1 seconds for a visible window whose name is exactly $2; prints its id.
wait_window() {
  local seconds=$1 name=$2 id
  for _ in $(seq $((seconds * 5))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Clicks at (x, y) of a window, in its own pixels.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

width_of() {
  xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p'
}

# Only the fakes' ports of this run: none of the machine's own services is reached.
export PLATFORM_PORT=0 BUILD_DIR="$build_dir" NO_BUILD=1
(cd "$source_dir" && exec setsid bash scripts/demo.sh) >"$work/demo.log" 2>&1 &
demo_pid=$!

# 1. The offer and the update.
offer=$(wait_window 180 "版本升级") || fail "no update offer within 3 minutes"
platform_url=$(grep -m1 -oE 'http://127\.0\.0\.1:[0-9]+/' "$work/demo.log" || true)
[ -n "$platform_url" ] || fail "the demo named no platform address"
demo_dir=$(pgrep -af -- '/app/Answer' | grep -oE '/tmp/tmp\.[A-Za-z0-9]+' | head -n 1 || true)
[ -n "$demo_dir" ] || fail "no demo program running"
# The offer's "现在升级" button: (250, 390) 191 x 41 of a 698-wide design.
width=$(width_of "$offer")
click_in "$offer" $(((250 + 95) * width / 698)) $(((390 + 20) * width / 698))

installer=$(wait_window 120 "Tavoro升级") || fail "the update installer did not appear"
for _ in $(seq 600); do
  [ -f "$demo_dir/app/demo-update.txt" ] && break
  sleep 0.2
done
[ -f "$demo_dir/app/demo-update.txt" ] || fail "the update was not installed into the demo's folder"
curl -fsS -o /dev/null "${platform_url}edu/quindo/client/appversion.htm" ||
  fail "the fake platform no longer answers while the installer runs"
# Its "启动Tavoro" button at (210, 180) 171 x 41, unscaled, shows once the installer has
# finished (a moment after the files are in place): clicked until the program runs again (a click
# there before it shows meets nothing).
for _ in $(seq 300); do
  click_in "$installer" $((210 + 85)) $((180 + 20)) 2>/dev/null || true
  pgrep -f -- "$demo_dir/app/Answer" >/dev/null && break
  sleep 0.2
done
pgrep -f -- "$demo_dir/app/Answer" >/dev/null || fail "the program did not start again"
curl -fsS -o /dev/null "${platform_url}edu/quindo/client/appversion.htm" ||
  fail "the fake platform no longer answers after the restart"
echo "update accepted: installed, the program runs again, the fakes answer"

# 2. The login window across the break. The restarted program offers nothing new (it is 1.0.1
# now); its panel shows with the strip, whose "未登录" opens the login window.
# The strip: 387 x 130 of the design; looked for until it shows.
find_strip() {
  local id geometry w h
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    if [ "${w:-0}" -gt 0 ] && [ $((w * 130 - h * 387)) -lt 800 ] && [ $((h * 387 - w * 130)) -lt 800 ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# Clicked until the login window opens (a strip just shown may not take a click yet).
strip=""
login=""
for _ in $(seq 30); do
  if strip=$(find_strip); then
    width=$(width_of "$strip")
    click_in "$strip" $(((72 + 47) * width / 387)) $(((10 + 25) * width / 387)) 2>/dev/null || true
    login=$(wait_window 2 "登录") && break
  else
    sleep 1
  fi
done
[ -n "$strip" ] || fail "no status strip on screen"
[ -n "$login" ] || fail "the login window did not open"
# The demo timetable's break shows the board within a minute of the start; with the login open it
# waits and says so.
for _ in $(seq 900); do
  grep -q "class board waits for the open window" "$work/demo.log" 2>/dev/null && break
  grep -q "class board waits for the open window" "$demo_dir"/data/log/log_*.txt 2>/dev/null && break
  sleep 0.2
done
grep -qs "class board waits for the open window" "$work/demo.log" "$demo_dir"/data/log/log_*.txt ||
  fail "the class board did not wait for the login window"
xdotool search --onlyvisible --name "^登录\$" >/dev/null || fail "the login window was covered or closed"
echo "the class board waits while the login window is open"

# 3. Ctrl-C.
[ -n "$(demo_left)" ] || fail "no process of the demo's folder before the Ctrl-C"
kill -INT -- "-$demo_pid"
for _ in $(seq 300); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end within 30 s of the Ctrl-C"
wait "$demo_pid" 2>/dev/null || true
demo_pid=""
left=$(demo_left)
[ -z "$left" ] || fail "processes of the demo's folder outlive its Ctrl-C: $left"
[ ! -e "$demo_dir" ] || fail "the demo's folder $demo_dir is still there"
echo "Ctrl-C ended every program of the demo and removed its folder"

# 4. A program that cannot start: the account's single-instance lock is held by another copy.
lock="$XDG_RUNTIME_DIR/AnswerSystemObject_$(id -u)"
exec 9>"$lock"
flock -n 9 || fail "cannot take the single-instance lock $lock"
status=0
(cd "$source_dir" && timeout 120 bash scripts/demo.sh 9>&-) >"$work/demo2.log" 2>&1 || status=$?
exec 9>&-
[ "$status" -ne 0 ] || { cp "$work/demo2.log" "$work/demo.log"; fail "a demo whose program did not start ended with success"; }
grep -q "demo: the program did not start: another instance is running" "$work/demo2.log" ||
  { cp "$work/demo2.log" "$work/demo.log"; fail "the demo did not say why its program did not start"; }
echo "a demo whose program cannot start says why and fails"
exit 0
