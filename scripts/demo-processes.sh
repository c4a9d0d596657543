# Sourced by the demo scripts: finding and ending every process of a demo's program.
#
# The demo gives its application folder to the program alone, in ANSWER_APP_DIR; whatever the
# program starts (detached or not: the update installer and the program it starts again, the
# players, the page viewer, the web engine's helpers) inherits it. A program of the demo's folder
# is also known by its command line.

# Prints the process ids of this account's processes of the demo whose application folder is $1.
demo_processes() {
  local app=$1 file pid
  {
    grep -lzxF -- "ANSWER_APP_DIR=$app" /proc/[0-9]*/environ 2>/dev/null || true
    grep -lzF -- "$app/" /proc/[0-9]*/cmdline 2>/dev/null || true
  } | while read -r file; do
    pid=${file#/proc/}
    pid=${pid%%/*}
    if [ "$pid" != $$ ] && [ -O "/proc/$pid" ]; then
      printf '%s\n' "$pid"
    fi
  done | sort -un
}

# Ends the processes of the demo whose application folder is $1: asked first (TERM), ended (KILL)
# after 10 seconds.
end_demo_processes() {
  local app=$1 left
  left=$(demo_processes "$app")
  [ -n "$left" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $left 2>/dev/null || true
  for _ in $(seq 100); do
    left=$(demo_processes "$app")
    [ -n "$left" ] || return 0
    sleep 0.1
  done
  echo "demo: ending what is left of the demo's programs:" $left >&2
  # shellcheck disable=SC2086
  kill -KILL $left 2>/dev/null || true
  for _ in $(seq 50); do
    [ -n "$(demo_processes "$app")" ] || return 0
    sleep 0.1
  done
}
