#!/usr/bin/env bash
# The phone's command server beside nginx (one worker) under wrk, then its other loads, and the
# memory that 200 MB bodies cost it. nginx is installed here, not by the project's set-up: only
# this comparison needs it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if ! command -v nginx >/dev/null 2>&1 && [ ! -x /usr/sbin/nginx ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nginx-light
fi
"$BUILD_DIR"/bench/bench_phoneserver "${1:-5}"
"$BUILD_DIR"/bench/bench_phonebody "${2:-200}"
