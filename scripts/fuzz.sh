#!/usr/bin/env bash
# The sanitizer build and the fuzz targets, in a build folder of their own (build-fuzz/, or
# $FUZZ_BUILD_DIR), compiled with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   bash scripts/fuzz.sh [target|all] [seconds]   builds and runs one fuzz target or all of them,
#                                                 each for the seconds given (60 by default),
#                                                 $FUZZ_JOBS at once (1 by default)
#   bash scripts/fuzz.sh list                     names the fuzz targets
#   bash scripts/fuzz.sh tests                    builds the tests of the readers and runs them
#   bash scripts/fuzz.sh ci                       what CI runs: those tests, then every target 20 s
#   bash scripts/fuzz.sh suite                    builds everything and runs the whole test suite
#                                                 ($FUZZ_TEST_JOBS at once, 2 by default)
#
# A target's corpus grows in $FUZZ_CORPUS_DIR/<target>/ (by default the user's cache folder,
# ~/.cache/answer-fuzz/, outside the clone, so that a run on a fresh clone goes on from what the
# runs before it found), starting from its seeds (fuzz/seeds/ and the tests' fixtures); an input
# that fails lands in build-fuzz/findings/<target>/, and the run stops with an error. Run a
# finding again with: build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD_DIR:-build-fuzz}
case "$build" in /*) ;; *) build=$root/$build ;; esac
sanitizers=${ANSWER_SANITIZE:-address,undefined}
jobs=${FUZZ_JOBS:-1}
corpus=${FUZZ_CORPUS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/answer-fuzz}

TARGETS=(fuzz_httprequests fuzz_phoneforms fuzz_stationreports fuzz_cloudrecords fuzz_cloudjson fuzz_boardfiles
  fuzz_localfiles fuzz_svgpictures fuzz_phoneresults fuzz_httpresponse fuzz_inifiles fuzz_moxirenwords
  fuzz_petarchives fuzz_updatearchives fuzz_phoneroutes fuzz_uploadstore fuzz_rotationprobe fuzz_localpages
  fuzz_openablefiles fuzz_pageviewerwords fuzz_pdfanswers fuzz_uploadledger fuzz_neighbourtable fuzz_stationsearch
  fuzz_phonewords fuzz_classvalue)
# The tests that drive those readers, run under the sanitizers by "tests" and "ci".
READER_TESTS=(tst_httpserver tst_httprouter tst_stationprotocol tst_r2208comunicator tst_dynamicsocketwrapper
  tst_classdataapi tst_platmgrreplies tst_examapi tst_examrecords tst_badgehistoryapi
  tst_badgerecords tst_petapi tst_petcatalogue tst_coursewareapi tst_courseware
  tst_classdataapi_teams tst_seatlayout tst_boardfiles tst_orvixplatmgr tst_settings tst_studentdata tst_scaledimage
  tst_jsontext tst_httpresponseparser)

configure() {
  if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DANSWER_SANITIZE="$sanitizers" -DANSWER_BUILD_BENCH=OFF >/dev/null
  fi
}

build_targets() {
  configure
  cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "$@"
}

# The targets' temporary files (archives unpacked, installations updated, settings written) go to
# memory where the machine has it: the installer flushes every file it writes, which on a disk
# costs most of each input's time.
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  FUZZ_TMPDIR=/dev/shm
fi

sanitizer_env() {
  local supp=$root/cmake/sanitize
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp}
}

# Writes the seeds of a target into $build/seeds/<target>: the files of fuzz/seeds/<target> as
# they are (their first byte chooses the reader), and fixtures of the tests behind the byte of
# the reader they feed.
seed() { # seed <dir> <first byte, decimal> <file>
  local out
  out="$1/$(basename "$3")-$2"
  { printf "\\$(printf '%03o' "$2")"; cat "$3"; } >"$out"
}
make_seeds() {
  local t=$1 dir=$build/seeds/$1 fx=$root/tests/support/fixtures/platform
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -d "$root/fuzz/seeds/$t" ]; then cp "$root/fuzz/seeds/$t"/* "$dir"/; fi
  case $t in
    fuzz_cloudrecords)
      seed "$dir" 0 "$fx/grouplist.json"; seed "$dir" 1 "$fx/students_101.json"
      seed "$dir" 2 "$fx/exam_301.json"; seed "$dir" 3 "$fx/exam_his_301.json"
      seed "$dir" 4 "$fx/badgedetails.json"; seed "$dir" 5 "$fx/parentbadges.json"
      seed "$dir" 6 "$fx/badgebatch.json"; seed "$dir" 7 "$fx/petlist.json"
      seed "$dir" 8 "$fx/petconfig.json"; seed "$dir" 9 "$fx/courseware.xml"
      seed "$dir" 10 "$fx/ok.json"; seed "$dir" 11 "$fx/teams_101_0.json"
      seed "$dir" 13 "$fx/schoolconfig.json"; seed "$dir" 16 "$fx/timetable.json"
      seed "$dir" 17 "$fx/appmenu.json"; seed "$dir" 18 "$fx/badgelist.json"
      seed "$dir" 19 "$fx/badgelimit.json"; seed "$dir" 20 "$fx/badgecount_class.json"
      seed "$dir" 20 "$fx/badgecount_filtered.json"; seed "$dir" 21 "$fx/weekcount.json"
      seed "$dir" 23 "$fx/exam_list.json"; seed "$dir" 24 "$fx/tiku_basicinfo.json"
      seed "$dir" 25 "$fx/tiku_textbooks_2_1.json"; seed "$dir" 26 "$fx/tiku_exams.json"
      seed "$dir" 27 "$fx/tiku_exam_8001.json"; seed "$dir" 27 "$fx/tiku_exam_8002.json"
      seed "$dir" 28 "$fx/tiku_his_8001.json"; seed "$dir" 32 "$fx/session.json"
      seed "$dir" 34 "$fx/qrcode.png"; seed "$dir" 35 "$fx/ok.json" ;;
    fuzz_cloudjson)
      seed "$dir" 0 "$fx/exam_301.json"; seed "$dir" 0 "$fx/exam_list.json"
      seed "$dir" 1 "$fx/exam_his_301.json"; seed "$dir" 1 "$fx/tiku_his_8001.json"
      seed "$dir" 2 "$fx/badgedetails.json"; seed "$dir" 2 "$fx/parentbadges.json"
      seed "$dir" 2 "$fx/badgebatch.json"; seed "$dir" 3 "$fx/petlist.json"
      seed "$dir" 4 "$fx/students_101.json"; seed "$dir" 4 "$fx/students_102.json"
      seed "$dir" 6 "$fx/appmenu.json" ;;
    fuzz_stationreports)
      # Every report frame the station tests send, one seed per test file and chunking.
      local n=0 f
      for f in "$root"/tests/station/*.cpp; do
        grep -o '"action:[^"]*"' "$f" | tr -d '"' | tr -d '\n' >"$dir/frames" || true
        [ -s "$dir/frames" ] || continue
        for mode in 0 40 72 104 136; do
          n=$((n + 1))
          { printf "\\$(printf '%03o' $((n % 7)))\\$(printf '%03o' $mode)"; cat "$dir/frames"; } >"$dir/station-$n"
        done
      done
      rm -f "$dir/frames" ;;
  esac
}

# Every target runs with the leak check, after each input and at exit. The program hands Qt's JSON
# parser only well-formed text without repeated names (foundation/jsontext.h), on which it loses no
# memory, so the JSON targets need no suppression and run with the fast unwinder like the others
# (FUZZ_FULL_UNWIND=1 unwinds every allocation in full, for a report whose frames lie inside Qt).
run_target() { # run_target <target> <seconds>
  local t=$1 secs=$2 unwind=1
  [ "${FUZZ_FULL_UNWIND:-0}" = 1 ] && unwind=0
  # ffprobe's answer reaches Qt's parser without the check (the probe is part of the small
  # library every program links, below the check): the parser's own losses on broken text are
  # told apart from the probe's only when unwound in full.
  [ "$t" = fuzz_rotationprobe ] && unwind=0
  # The cloud client keeps more than it frees in most inputs (connections, caches), so a leak
  # check after each input (a scan of the whole heap) would take four fifths of its time: its
  # leaks are looked for once, at the end of the run.
  local leaks=1
  [ "$t" = fuzz_cloudrecords ] && leaks=0
  make_seeds "$t"
  mkdir -p "$corpus/$t" "$build/findings/$t"
  echo "== $t: $secs s"
  TMPDIR=${FUZZ_TMPDIR:-${TMPDIR:-/tmp}} ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=1:fast_unwind_on_malloc=$unwind" "$build/fuzz/$t" -rss_limit_mb=2048 -timeout=60 -max_len=65536 -max_total_time="$secs" -detect_leaks=$leaks \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
    "$corpus/$t" "$build/seeds/$t" >"$build/findings/$t.log" 2>&1 || {
    tail -n 60 "$build/findings/$t.log"
    echo "$t: a finding, see $build/findings/$t/" >&2
    return 1
  }
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$build/findings/$t.log" |
    sed "s/^/$t /"
}

# The seconds a target gets in CI's short run: fuzz_cloudrecords asks the fake platform over
# loopback for every input (about 90 inputs a second, against thousands for the in-process
# targets), so it gets seven slots to try a useful number of inputs. The targets whose coverage
# still rose at the end of an eight-minute run (the cloud's JSON, SVG pictures, update archives)
# get two; all of them go on from the corpus the runs before them left.
slot() { # slot <target> <seconds>
  case $1 in
    fuzz_cloudrecords) echo $(($2 * 7)) ;;
    fuzz_cloudjson | fuzz_svgpictures | fuzz_updatearchives) echo $(($2 * 2)) ;;
    *) echo "$2" ;;
  esac
}

run_tests() {
  build_targets "${READER_TESTS[@]}"
  local regex
  regex="^($(IFS='|'; echo "${READER_TESTS[*]}"))\$"
  (cd "$build" && ctest --output-on-failure -j "${FUZZ_TEST_JOBS:-2}" --timeout 600 -R "$regex")
}

run_suite() {
  configure
  cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
  (cd "$build" && ctest --output-on-failure -j "${FUZZ_TEST_JOBS:-2}")
}

sanitizer_env
what=${1:-all}
case $what in
  list) printf '%s\n' "${TARGETS[@]}" ;;
  tests) run_tests ;;
  suite) run_suite ;;
  ci)
    run_tests
    build_targets "${TARGETS[@]}"
    for t in "${TARGETS[@]}"; do run_target "$t" "$(slot "$t" "${2:-20}")"; done ;;
  all)
    build_targets "${TARGETS[@]}"
    export -f run_target make_seeds seed
    export build root corpus FUZZ_TMPDIR
    printf '%s\n' "${TARGETS[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {} '"${2:-60}" ;;
  *)
    build_targets "$what"
    run_target "$what" "${2:-60}" ;;
esac
