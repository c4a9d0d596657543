#!/usr/bin/env bash
# Shows the whole suite without hardware or school: starts the fake school platform with the demo
# school (its classes, courseware documents, class board, pets, badges and photos) and the fake
# data base station on loopback, then the program in a throw-away application folder laid out as
# an installation (the video players and the update installer beside it, the translation, the
# settings files) and a throw-away data folder. The user's own settings are not touched.
#
#   bash scripts/demo.sh                  start the fakes and the program
#   bash scripts/demo.sh phone ARGS...    act as the teacher's phone towards the running program:
#                                         ARGS go to tools/fakephone (build/tools/fake-phone), e.g.
#       bash scripts/demo.sh phone discover
#       bash scripts/demo.sh phone get /playtext content=上课了
#       bash scripts/demo.sh phone upload /files/pdf build/demo-assets/courseware/数学/加法\ 练习.pdf
#       bash scripts/demo.sh phone get /play type=play filename=/files/pdf/加法\ 练习.pdf
#       bash scripts/demo.sh phone get /close filename=/files/pdf/加法\ 练习.pdf
#                                         (the program's command server listens from its start, on
#                                         the first free port from 8792; the demo prints the port it
#                                         got and the phone commands use it)
#   bash scripts/demo.sh prepare FOLDER   only lay out the application folder in FOLDER
#
#   PLATFORM_PORT=0      port of the fake platform on 127.0.0.1 (0: a free one, printed)
#   CARDS=40             virtual cards of the fake station that answer each question: C0DE0001..
#                        C0DE0040 are the cards of class 三年级一班 (101); CARDS=200 fills the
#                        class of 200, 三年级四班 (104)
#   MAX_DELAY=5000       longest answer delay of a card, in ms
#   JOBS=n               build jobs (all cores by default); NO_BUILD=1 skips the build
# Log in as wangli (or zhaoqiang) with the password 123456; README.md's demo section walks through
# what can be tried. The program logs everything (log level 0) to its standard output; the fakes
# print what they receive.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PLATFORM_PORT=${PLATFORM_PORT:-0}
# The program reaches a wired station at this port of its configured address.
STATION_PORT=9877
CARDS=${CARDS:-40}
MAX_DELAY=${MAX_DELAY:-5000}
MAC=12:34:56:78:9A:BC
ASSETS="$BUILD_DIR/demo-assets"

# The port of the running demo program's command server, written once the program has it.
PHONE_PORT_FILE="$BUILD_DIR/demo-phone-port"

if [ "${1:-}" = phone ]; then
  shift
  port=()
  if ! printf '%s\n' "$@" | grep -qE -- '^(--port|--help|-h)'; then
    # Only the demo's own program: whatever else listens on 8792 is not asked.
    if [ ! -f "$PHONE_PORT_FILE" ]; then
      echo "demo: no demo program is running (start it with: bash scripts/demo.sh), or give --port" >&2
      exit 1
    fi
    port=(--port "$(cat "$PHONE_PORT_FILE")")
  fi
  exec "$BUILD_DIR/tools/fake-phone" "${port[@]}" "$@"
fi

# The application folder of an installation: the programs (linked from the build), Qt's Chinese
# texts as the program's translation, and the settings files pointing at the fakes.
prepare_app_dir() {
  local app=$1 data=$2 build
  build=$(cd "$BUILD_DIR" && pwd)
  mkdir -p "$app/updater" "$data"
  for program in Answer Moxiren OrvixVideoPlayer LocalPageViewer; do
    ln -sf "$build/app/$program" "$app/$program"
  done
  ln -sf "$build/app/updater/Updater" "$app/updater/Updater"
  if [ -f /usr/share/qt5/translations/qtbase_zh_CN.qm ]; then
    cp /usr/share/qt5/translations/qtbase_zh_CN.qm "$app/translation_zh_CN.qm"
  fi
  printf '[data]\ndir=%s\n' "$data" > "$app/local_setting.ini"
  printf '[log]\nlevel=0\n' > "$app/log_setting.ini"
  printf '[url]\nbase_url=http://127.0.0.1:%s/edu/quindo/client\n' "$PLATFORM_PORT" > "$app/server.ini"
  cat > "$app/version.ini" <<INI
[answer]
version_code=100
version_name=1.0.0
[upgrade]
url=http://127.0.0.1:$PLATFORM_PORT/edu/quindo/client/appversion.htm?app=AnswerWindows
INI
  cat > "$app/elect_items.ini" <<'INI'
[officers]
type=班干部
items=班长|副班长|学习委员|体育委员|文艺委员|劳动委员
[stars]
type=荣誉
items=三好学生|读书之星|进步之星|礼仪之星
[helpers]
type=小助手
items=语文课代表|数学课代表|英语课代表|图书管理员
INI
  # The classroom's class, set when the program is installed (the settings window's class
  # configuration changes it): the board is that class's, and the station R2208 belongs to it.
  # Qt writes the names with \x escapes.
  cat > "$data/install_info.conf" <<'INI'
[install]
name=\x4e09\x5e74\x7ea7\x4e00\x73ed
groupId=101
schoolId=9
schoolName=\x793a\x8303\x5c0f\x5b66
INI
  cat > "$data/r2208.conf" <<CONF
[device]
type=NET
name=R2208
addr=$MAC
net_ip=127.0.0.1
broadcast=127.255.255.255
CONF
}

if [ "${1:-}" = prepare ]; then
  [ $# -eq 2 ] || { echo "usage: demo.sh prepare FOLDER" >&2; exit 2; }
  [ "$PLATFORM_PORT" != 0 ] || PLATFORM_PORT=8086
  prepare_app_dir "$2" "$2/data"
  exit 0
fi

# Built every time: a build with nothing to do takes seconds, a stale program would mislead.
# NO_BUILD=1 runs the build as it is (the test that drives the demo, inside a finished build).
if [ "${NO_BUILD:-0}" != 1 ]; then
  bash scripts/build.sh Answer Moxiren OrvixVideoPlayer LocalPageViewer Updater fake-platform fake-station fake-phone demo-media
fi

# shellcheck source=scripts/demo-processes.sh
source scripts/demo-processes.sh
demo=$(mktemp -d)
pids=()
cleanup() {
  # The programs first: they use the fakes and the folders until they end.
  end_demo_processes "$demo/app"
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$PHONE_PORT_FILE"
  rm -rf "$demo"
}
trap cleanup EXIT

# Waits until the fake whose process is $1 has written the line matching $2 to its log $3 (it
# then listens, itself: a port answering could be another program's) and prints that line. Stops
# the demo when the fake ends first (it could not listen) or stays silent.
wait_for_fake() {
  local pid=$1 ready=$2 log=$3 what=$4 hint=$5 line
  for _ in $(seq 300); do
    line=$(grep -m1 -E "$ready" "$log" 2>/dev/null || true)
    if [ -n "$line" ]; then
      printf '%s\n' "$line"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null || grep -qE '^fake-[a-z]+: (cannot|invalid)' "$log" 2>/dev/null; then
      echo "demo: $what could not start: $(tail -n 1 "$log" 2>/dev/null)" >&2
      echo "demo: $hint" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "demo: $what did not start within 30 seconds" >&2
  exit 1
}

rm -f "$PHONE_PORT_FILE"
"$BUILD_DIR/tools/fake-platform" --port "$PLATFORM_PORT" --assets "$ASSETS" > >(tee "$demo/platform.log") 2>&1 &
pids+=($!)
platform=$(wait_for_fake "$!" '^platform on ' "$demo/platform.log" "the fake platform" \
  "another program holds 127.0.0.1:$PLATFORM_PORT; PLATFORM_PORT=0 takes a free port")
PLATFORM_PORT=$(printf '%s\n' "$platform" | sed -E 's|.*://127\.0\.0\.1:([0-9]+)/.*|\1|')

if [ -x "$BUILD_DIR/tools/fake-station" ]; then
  "$BUILD_DIR/tools/fake-station" --port "$STATION_PORT" --mac "$MAC" --cards "$CARDS" --max-delay "$MAX_DELAY" \
    > >(tee "$demo/station.log") 2>&1 &
  pids+=($!)
  wait_for_fake "$!" '^station .* on 127\.0\.0\.1:' "$demo/station.log" "the fake station" \
    "the program reaches its station at 127.0.0.1:$STATION_PORT (and UDP 9879), which another program holds: stop it (ss -ltnup | grep -E ':(9877|9879) ' shows it) and start the demo again" >/dev/null
else
  echo "demo: $BUILD_DIR/tools/fake-station not built, running without a station" >&2
fi

prepare_app_dir "$demo/app" "$demo/data"

# The program takes the first free port from 8792 for the phone's commands: the one it got is
# printed and kept for `demo.sh phone`.
(
  for _ in $(seq 600); do
    port=$(grep -a -m1 -oE 'bind port: [0-9]+ ret: true' "$demo/answer.log" 2>/dev/null | grep -oE '[0-9]+' | head -n 1 || true)
    if [ -n "$port" ]; then
      printf '%s\n' "$port" > "$PHONE_PORT_FILE"
      echo "demo: fake platform on http://127.0.0.1:$PLATFORM_PORT, fake station on 127.0.0.1:$STATION_PORT," \
        "the program's phone command server on 127.0.0.1:$port (bash scripts/demo.sh phone --help)" >&2
      exit 0
    fi
    sleep 0.2
  done
) &
pids+=($!)

# Only the program gets the demo's application folder in its environment: what carries it is the
# demo's, and ends with it.
status=0
ANSWER_APP_DIR="$demo/app" "$demo/app/Answer" > >(tee "$demo/answer.log") 2>&1 || status=$?
rm -f "$PHONE_PORT_FILE"

# A program that could not start says so in its first lines: the demo says why and stops.
refused=$(grep -a -m1 -oE 'not the owner: .*|previous instance is still running.*' "$demo/answer.log" 2>/dev/null || true)
if [ -n "$refused" ]; then
  echo "demo: the program did not start: ${refused#not the owner: }." \
    "Another copy of it runs for this account (an earlier demo's or your own): end it and start the demo again" \
    "(pgrep -a Answer shows it)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "demo: the program ended with status $status (its output above and in its log say why)" >&2
  exit "$status"
fi

# An accepted update ends the program for the installer, which then installs into the demo's
# application folder and starts the program again from there: the fakes and the folders stay
# while any program of the demo's folder runs, so the demo goes on. Ctrl-C ends it at any time,
# the programs of the demo's folder first.
if [ -n "$(demo_processes "$demo/app")" ]; then
  echo "demo: the program has handed over to the update installer; the fake platform and station keep" \
    "running until every program of the demo has ended (Ctrl-C ends the demo)" >&2
  while [ -n "$(demo_processes "$demo/app")" ]; do
    sleep 1
  done
fi
