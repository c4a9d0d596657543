#!/usr/bin/env bash
# Starts the fake station and the program configured for it, in a throw-away application and
# data directory, so the station link can be tried without the hardware. Everything stays on
# loopback: the station listens on 127.0.0.1:9877 and the search goes to 127.255.255.255:9879.
#   STATION_TYPE=DYNAMIC_NET  search the station by its MAC address, then connect (default)
#   STATION_TYPE=NET          connect to the fixed address 127.0.0.1
#   CARDS=40                  virtual cards that answer each question
#   MAX_DELAY=5000            longest answer delay of a card, in ms
# The program logs everything (log level 0) to its standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TYPE=${STATION_TYPE:-DYNAMIC_NET}
CARDS=${CARDS:-40}
MAX_DELAY=${MAX_DELAY:-5000}
MAC=12:34:56:78:9A:BC

# Built every time: a build with nothing to do takes seconds, a stale program would mislead.
bash scripts/build.sh Answer Moxiren OrvixVideoPlayer LocalPageViewer Updater fake-station

# shellcheck source=scripts/demo-processes.sh
source scripts/demo-processes.sh
demo=$(mktemp -d)
station=""
cleanup() {
  # What the program started (detached or not) ends before its folders go.
  end_demo_processes "$demo/app"
  if [ -n "$station" ]; then
    kill "$station" 2>/dev/null || true
    wait "$station" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT

mkdir -p "$demo/app" "$demo/data"
printf '[data]\ndir=%s\n' "$demo/data" > "$demo/app/local_setting.ini"
printf '[log]\nlevel=0\n' > "$demo/app/log_setting.ini"
cat > "$demo/data/r2208.conf" <<CONF
[device]
type=$TYPE
name=R2208
addr=$MAC
net_ip=127.0.0.1
broadcast=127.255.255.255
CONF

"$BUILD_DIR/tools/fake-station" --mac "$MAC" --cards "$CARDS" --max-delay "$MAX_DELAY" &
station=$!
sleep 0.5
ANSWER_APP_DIR="$demo/app" "$BUILD_DIR/app/Answer"
