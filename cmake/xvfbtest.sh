#!/usr/bin/env bash
# Runs one test program on an X server of its own:  xvfbtest.sh <width>x<height> <program> [args...]
# Xvfb chooses a free display itself (-displayfd) and says which once it accepts connections, so
# any number of tests, and any other X work on the machine, can start at the same moment without
# two of them taking one display number (xvfb-run -a guesses a number and can lose that race).
# With ANSWER_WM set (xfwm4 or openbox) that window manager runs on the server first, as on a
# school's desktop, and the program starts once the window manager has taken the screen. With
# ANSWER_WM=xfce4-session a whole Xfce session runs (its session manager starting the window
# manager, the desktop panel at the top and the rest): the program gets the session's bus
# (DBUS_SESSION_BUS_ADDRESS), the session manager's address as ANSWER_SESSION_MANAGER (not as
# SESSION_MANAGER, which would make the test program one of the session's clients), its keys
# (ICEAUTHORITY) and its process id as ANSWER_SESSION_PID. With ANSWER_WM=kwin KWin runs, its compositing off (Xvfb has no GL).
# With ANSWER_WM=gnome-shell GNOME Shell runs on X11 as GNOME's session has it: mutter managing and
# compositing the windows (Mesa's software renderer), the top bar keeping the screen's top; the
# program gets the shell's session bus. With ANSWER_WM=plasma KDE Plasma's desktop runs: KWin (its
# compositing off, as above) and the Plasma shell with its panel at the bottom of the screen.
# A size of "projector-left" starts two monitors instead (Xorg's dummy driver, xorg-projectorleft.conf
# beside this script): a 1280 x 720 projector at 0,0 left of the laptop's 1920 x 1080 at 1280,0.
set -u
size=$1
shift
numberfile=$(mktemp)
xorgdir=
if [ "$size" = projector-left ]; then
  xorgdir=$(mktemp -d)
  mkdir "$xorgdir/conf.d"
  # No configuration of the machine's own: only the layout given.
  Xorg -displayfd 3 -config "$(cd "$(dirname "$0")" && pwd)/xorg-projectorleft.conf" -configdir "$xorgdir/conf.d" \
    -logfile "$xorgdir/Xorg.log" -nolisten tcp -noreset -novtswitch -sharevts 3>"$numberfile" >/dev/null 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numberfile" 2>/dev/null &
fi
xvfb=$!
wm=
wmhome=
sessiondir=
cleanup() {
  # The window manager runs in a process group of its own with what it started (its settings
  # daemon and message bus): all of them end with it.
  [ -n "$wm" ] && { kill -- "-$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
  # Some of what a desktop starts leaves that group and outlives it (Plasma's file workers and its
  # daemon of services): each still has the window manager's home as its own, and is ended by its
  # process id.
  if [ -n "$wmhome" ]; then
    for environ in /proc/[0-9]*/environ; do
      pid=${environ#/proc/}
      pid=${pid%/environ}
      # (A process that ended meanwhile, or another account's, has no environment to read.)
      [ "$pid" != $$ ] && { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "HOME=$wmhome" && kill "$pid" 2>/dev/null
    done
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$numberfile"
  [ -n "$xorgdir" ] && rm -rf "$xorgdir"
  [ -n "$wmhome" ] && rm -rf "$wmhome"
  [ -n "$sessiondir" ] && rm -rf "$sessiondir"
}
trap cleanup EXIT
# Up to a minute on a loaded machine; Xvfb usually answers within a tenth of a second.
for _ in $(seq 600); do
  [ -s "$numberfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || {
    echo "xvfbtest: the X server did not start" >&2
    [ -n "$xorgdir" ] && tail -n 20 "$xorgdir/Xorg.log" >&2
    exit 1
  }
  sleep 0.1
done
display=$(head -n 1 "$numberfile")
[ -n "$display" ] || { echo "xvfbtest: Xvfb named no display" >&2; exit 1; }
export DISPLAY=":$display" XAUTHORITY=/dev/null

if [ -n "${ANSWER_WM:-}" ]; then
  # A home of its own: the window manager reads and writes its settings there, not in the user's.
  wmhome=$(mktemp -d)
  wmenv=(env HOME="$wmhome" XDG_CONFIG_HOME="$wmhome" NO_AT_BRIDGE=1)
  case "$ANSWER_WM" in
    xfwm4)
      # Without a session manager; its settings come from its settings daemon over a message bus
      # of its own; its compositor off (Xvfb has no GL).
      "${wmenv[@]}" setsid dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
      ;;
    openbox)
      "${wmenv[@]}" setsid openbox --sm-disable >/dev/null 2>&1 &
      ;;
    xfce4-session)
      sessiondir=$(mktemp -d)
      "${wmenv[@]}" setsid dbus-run-session -- sh -c \
        'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1/bus"; echo $$ >"$1/pid"; exec xfce4-session' sh "$sessiondir" \
        >/dev/null 2>&1 &
      ;;
    kwin)
      "${wmenv[@]}" KWIN_COMPOSE=N setsid dbus-run-session -- kwin_x11 >/dev/null 2>&1 &
      ;;
    plasma)
      # The shell's helpers it starts over the bus keep their files under a runtime folder of its home.
      mkdir -m 700 "$wmhome/run"
      "${wmenv[@]}" XDG_RUNTIME_DIR="$wmhome/run" KWIN_COMPOSE=N setsid dbus-run-session -- sh -c \
        'kwin_x11 & exec plasmashell' >/dev/null 2>&1 &
      ;;
    gnome-shell)
      # Where systemd's seats exist the shell asks the system bus for the login manager and stops
      # without one: a bus of its own stands in for the system's (its questions there go unanswered,
      # which it takes in its stride).
      sessiondir=$(mktemp -d)
      "${wmenv[@]}" setsid dbus-run-session -- sh -c '
        dbus-daemon --session --nofork --print-address=3 3>"$1/systembus" &
        while [ ! -s "$1/systembus" ]; do sleep 0.05; done
        export DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$1/systembus")
        echo "$DBUS_SESSION_BUS_ADDRESS" >"$1/bus"
        exec gnome-shell --x11 --replace' sh "$sessiondir" >/dev/null 2>&1 &
      ;;
    *)
      echo "xvfbtest: unknown window manager $ANSWER_WM" >&2
      exit 1
      ;;
  esac
  wm=$!
  # The window manager has taken the screen once it names its check window on the root window.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm" 2>/dev/null || { echo "xvfbtest: $ANSWER_WM did not start" >&2; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "xvfbtest: $ANSWER_WM did not take the screen" >&2; exit 1; }
  if [ "$ANSWER_WM" = gnome-shell ]; then
    # The shell is whole once its top bar holds the top of the screen. It opens with its overview
    # over the desktop, as after a login: the overview is closed as a click on the desktop would.
    for _ in $(seq 600); do
      xprop -root _NET_WORKAREA 2>/dev/null | grep -Eq "= 0, [1-9]" && break
      sleep 0.1
    done
    export DBUS_SESSION_BUS_ADDRESS=$(cat "$sessiondir/bus")
    for _ in $(seq 100); do
      gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<false>" >/dev/null 2>&1 &&
        gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
          --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null | grep -q false &&
        break
      sleep 0.1
    done
  elif [ "$ANSWER_WM" = plasma ]; then
    # Plasma is whole once its panel holds the bottom of the screen.
    for _ in $(seq 600); do
      xprop -root _NET_WORKAREA 2>/dev/null | grep -q "CARDINAL" &&
        [ "$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f4 | tr -d ' ')" -lt \
          "$(xprop -root _NET_DESKTOP_GEOMETRY | sed 's/.*= //' | cut -d, -f2 | tr -d ' ')" ] && break
      sleep 0.1
    done
  elif [ -n "$sessiondir" ]; then
    sessionpid=$(cat "$sessiondir/pid")
    # The session is whole once its desktop panel holds the top of the screen.
    for _ in $(seq 600); do
      xprop -root _NET_WORKAREA 2>/dev/null | grep -Eq "= 0, [1-9]" && break
      sleep 0.1
    done
    # The session manager's clients prove themselves with the keys it wrote into its home.
    export DBUS_SESSION_BUS_ADDRESS=$(cat "$sessiondir/bus") ANSWER_SESSION_PID=$sessionpid \
      ICEAUTHORITY="$wmhome/.ICEauthority"
    export ANSWER_SESSION_MANAGER="local/$(hostname):@/tmp/.ICE-unix/$sessionpid,unix/$(hostname):/tmp/.ICE-unix/$sessionpid"
  fi
fi
# Without a session's bus the test gets none: where dbus-launch is installed, libdbus would launch
# one for the test's first D-Bus use (Qt's accessibility bridge) that outlives the test and writes
# under the home. Tests of what the programs do without a bus take this out again.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS=disabled:
fi
"$@"
