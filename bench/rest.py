#!/usr/bin/env python3
"""The first seconds and the rest of Answer against a minimal Qt window program, on an X server.

Each program is started in a fresh application and data directory on an Xvfb of its own (the panel
places its windows on a real screen), with the user's speech service as a desktop session would
start it. Reported per program:
- the CPU time (user + system, every thread) of the program and of what it started (the speech
  service and its modules included) in its first `first` seconds;
- its wake-ups per second at rest: the context switches of all its threads (voluntary and not)
  over `rest` seconds, taken after the first seconds, with nobody touching it.
Usage: rest.py <build dir> [first seconds, default 10] [rest seconds, default 30] [window manager]
With a window manager (openbox, xfwm4, ...), it runs on the X server before the program starts.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def clock_ticks():
    return os.sysconf(os.sysconf_names["SC_CLK_TCK"])


def session_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[3])


def descendants_and_helpers(root, runtime_dir):
    """The program, its children, and the speech service processes of the runtime folder."""
    pids = {root}
    changed = True
    while changed:
        changed = False
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in pids:
                continue
            pid = int(entry)
            try:
                with open(f"/proc/{pid}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                with open(f"/proc/{pid}/environ", "rb") as f:
                    env = f.read()
            except OSError:
                continue
            # The speech service daemonises (its parent becomes 1) but keeps the runtime folder.
            if ppid in pids or (b"XDG_RUNTIME_DIR=" + runtime_dir.encode()) in env.split(b"\0"):
                pids.add(pid)
                changed = True
    return pids


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / clock_ticks()


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def run(name, cmd, first, rest, wm):
    with tempfile.TemporaryDirectory() as app_dir, tempfile.TemporaryDirectory() as data_dir, \
            tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        with open(os.path.join(app_dir, "log_setting.ini"), "w") as f:
            f.write("[log]\nlevel=0\n")
        with open(os.path.join(app_dir, "local_setting.ini"), "w") as f:
            f.write(f"[data]\ndir={data_dir}\n")
        env = dict(os.environ, ANSWER_APP_DIR=app_dir, XDG_RUNTIME_DIR=runtime_dir)
        env.pop("QT_QPA_PLATFORM", None)
        pid_file = os.path.join(app_dir, "pid")
        # The program itself says its pid (exec keeps it), not a search by name.
        manager = f'{wm} >/dev/null 2>&1 & sleep 1; ' if wm else ""
        wrapped = ["sh", "-c", manager + f'echo $$ > "{pid_file}"; exec "$0" "$@"'] + cmd
        xvfb = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"] + wrapped,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                                start_new_session=True)
        try:
            program = None
            for _ in range(400):
                try:
                    with open(pid_file) as f:
                        program = int(f.read().strip())
                    break
                except (OSError, ValueError):
                    time.sleep(0.05)
            if program is None:
                raise RuntimeError(f"{name} did not start")
            time.sleep(first)
            first_cpu = cpu_seconds(descendants_and_helpers(program, runtime_dir))
            before = switches(program)
            time.sleep(rest)
            wakeups = (switches(program) - before) / rest
            return first_cpu, wakeups
        finally:
            os.killpg(xvfb.pid, 15)
            xvfb.wait()
            # The speech service the program left (it ends its own; a bare window starts none).
            subprocess.run(["pkill", "-f", f"XDG_RUNTIME_DIR={runtime_dir}"], capture_output=True)


def main():
    build = sys.argv[1]
    first = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    rest = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    wm = sys.argv[4] if len(sys.argv) > 4 else ""
    if not shutil.which("xvfb-run"):
        sys.exit("rest.py needs xvfb-run")
    programs = [("Answer", [os.path.join(build, "app", "Answer")]),
                ("minimal Qt window", [os.path.join(build, "bench", "minimal_window")])]
    print(f"on {wm or 'a bare X server'}")
    print(f"{'program':<20} {'CPU s, first ' + str(int(first)) + ' s':>20} {'wake-ups/s at rest':>20}")
    results = {}
    for name, cmd in programs:
        results[name] = run(name, cmd, first, rest, wm)
        print(f"{name:<20} {results[name][0]:>20.2f} {results[name][1]:>20.1f}")
    (a_cpu, a_wake), (b_cpu, b_wake) = results["Answer"], results["minimal Qt window"]
    print(f"Answer uses {a_cpu / max(b_cpu, 0.01):.1f} times the bare window's CPU in its first {first:g} s")


if __name__ == "__main__":
    main()
