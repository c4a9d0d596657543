#!/usr/bin/env bash
# Sets up, builds the program and the programs it starts (the video players and the update
# installer), and starts it. JOBS=n sets the build's job count.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh Answer Moxiren OrvixVideoPlayer LocalPageViewer Updater
exec "${BUILD_DIR:-build}/app/Answer" "$@"
