#!/usr/bin/env bash
# Makes a release: an optimised build without debug information (build-release/, the program one
# self-contained file), its installation, the update package that the in-program update takes with
# its version record (scripts/update-package.sh), and the Debian package, all in release/.
#   JOBS=n  parallel build jobs        ANSWER_VERSION_CODE=n  the release's version code
#   ANSWER_VERSION_NAME=text  the release's version name (the Debian package's version is made of
#   both: packaging/debianversion.cmake)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${RELEASE_BUILD_DIR:-build-release}
out=$(mkdir -p release && cd release && pwd)
args=(-DCMAKE_BUILD_TYPE=Release -DANSWER_SHARED_CORE=OFF -DANSWER_BUILD_TESTS=OFF -DANSWER_BUILD_BENCH=OFF)
[ -n "${ANSWER_VERSION_CODE:-}" ] && args+=(-DANSWER_VERSION_CODE="$ANSWER_VERSION_CODE")
[ -n "${ANSWER_VERSION_NAME:-}" ] && args+=(-DANSWER_VERSION_NAME="$ANSWER_VERSION_NAME")
cmake -S . -B "$build" -G Ninja "${args[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null
bash scripts/update-package.sh "$stage/usr/lib/answer" "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls -l "$out"
