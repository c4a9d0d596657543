#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR): the targets named as arguments, or everything.
#   JOBS=n   parallel build jobs (all cores by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  echo "build: configuring $BUILD_DIR (the first time takes a minute)" >&2
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
echo "build: ${*:-everything} in $BUILD_DIR with $JOBS jobs" >&2
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
