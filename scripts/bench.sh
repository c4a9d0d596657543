#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks; figures are printed, not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
echo "== start-up"
python3 bench/startup.py "$BUILD_DIR" 10
echo "== the first seconds and at rest"
python3 bench/rest.py "$BUILD_DIR" 20 30
for b in "$BUILD_DIR"/bench/bench_*; do
    # Skip the build's own folders (autogen) that sit beside the programs.
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
