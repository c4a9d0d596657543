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
#                                         the first free port from 8792: --port N if it is not 8792)
#   bash scripts/demo.sh prepare FOLDER   only lay out the application folder in FOLDER
#
#   PLATFORM_PORT=8086   port of the fake platform on 127.0.0.1
#   CARDS=40             virtual cards of the fake station that answer each question: C0DE0001..
#                        C0DE0040 are the cards of class 三年级一班 (101); CARDS=200 fills the
#                        class of 200, 三年级四班 (104)
#   MAX_DELAY=5000       longest answer delay of a card, in ms
# Log in as wangli (or zhaoqiang) with the password 123456; README.md's demo section walks through
# what can be tried. The program logs everything (log level 0) to its standard output; the fakes
# print what they receive.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PLATFORM_PORT=${PLATFORM_PORT:-8086}
# The program reaches a wired station at this port of its configured address.
STATION_PORT=9877
CARDS=${CARDS:-40}
MAX_DELAY=${MAX_DELAY:-5000}
MAC=12:34:56:78:9A:BC
ASSETS="$BUILD_DIR/demo-assets"

if [ "${1:-}" = phone ]; then
  shift
  exec "$BUILD_DIR/tools/fake-phone" "$@"
fi

# The application folder of an installation: the programs (linked from the build), Qt's Chinese
# texts as the program's translation, and the settings files pointing at the fakes.
prepare_app_dir() {
  local app=$1 data=$2 build
  build=$(cd "$BUILD_DIR" && pwd)
  mkdir -p "$app/updater" "$data"
  for program in Answer Moxiren OrvixVideoPlayer; do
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
  prepare_app_dir "$2" "$2/data"
  exit 0
fi

if [ ! -x "$BUILD_DIR/app/Answer" ] || [ ! -x "$BUILD_DIR/tools/fake-platform" ] || [ ! -f "$ASSETS/made" ]; then
  bash scripts/build.sh
fi

demo=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$demo"
}
trap cleanup EXIT

# Waits until something listens on 127.0.0.1:$1.
wait_for_port() {
  for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "demo: nothing listens on 127.0.0.1:$1" >&2
  return 1
}

prepare_app_dir "$demo/app" "$demo/data"
export ANSWER_APP_DIR="$demo/app"

"$BUILD_DIR/tools/fake-platform" --port "$PLATFORM_PORT" --assets "$ASSETS" &
pids+=($!)
wait_for_port "$PLATFORM_PORT"

if [ -x "$BUILD_DIR/tools/fake-station" ]; then
  "$BUILD_DIR/tools/fake-station" --port "$STATION_PORT" --mac "$MAC" --cards "$CARDS" --max-delay "$MAX_DELAY" &
  pids+=($!)
  wait_for_port "$STATION_PORT"
else
  echo "demo: $BUILD_DIR/tools/fake-station not built, running without a station" >&2
fi

echo "demo: drive the phone routes with: bash scripts/demo.sh phone --help" >&2
"$demo/app/Answer"
