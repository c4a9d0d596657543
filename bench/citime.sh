#!/usr/bin/env bash
# CI's time on a small machine: a fresh clone of HEAD configured, built and tested on two cores
# (taskset -c 0,1), with no compiler cache, the way a clean CI run on a 2-core machine does it.
# Packages are assumed installed (scripts/setup.sh). Prints the wall-clock time of each step:
# the build, the tests, and CI's sanitizer step (scripts/fuzz.sh ci) where the revision has it.
# Usage: bash bench/citime.sh [cores, default 0,1] [revision, default HEAD]
set -euo pipefail
cd "$(dirname "$0")/.."
cores=${1:-0,1}
rev=${2:-HEAD}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q . "$work/src"
cd "$work/src"
git checkout -q "$rev"
export CCACHE_DISABLE=1
# Configured as CI configures it (one unit per folder, warnings as errors).
export CI=true
t0=$(date +%s)
taskset -c "$cores" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
taskset -c "$cores" cmake --build build -j 2 >/dev/null
t1=$(date +%s)
status=0
(cd build && taskset -c "$cores" ctest -j 2 --timeout 600 >"$work/ctest.log" 2>&1) || status=$?
t2=$(date +%s)
grep -E 'tests passed|\*\*\*' "$work/ctest.log"
# CI's sanitizer step (the readers' tests in the sanitizer build, every fuzz target briefly), where
# the revision has one.
t3=$t2
if [ -f scripts/fuzz.sh ]; then
  FUZZ_BUILD_JOBS=2 FUZZ_TEST_JOBS=2 taskset -c "$cores" bash scripts/fuzz.sh ci 20 >"$work/fuzz.log" 2>&1 || status=$?
  grep -E 'tests passed|\*\*\*|average_exec_per_sec|finding' "$work/fuzz.log" || true
  t3=$(date +%s)
fi
printf 'cores %s: build %d s, tests %d s, sanitizer step %d s, total %d s\n' "$cores" $((t1 - t0)) $((t2 - t1)) \
  $((t3 - t2)) $((t3 - t0))
exit $status
