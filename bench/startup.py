#!/usr/bin/env python3
"""Whole-process start-up of Answer against a minimal Qt window program.

Each run starts the program under the offscreen platform in a fresh application and data directory
(the two programs in turn), waits for the line it prints on entering its event loop ("write hwnd:"
for Answer, the last step before the loop), reads the peak resident memory (VmHWM) at that moment
and kills it.
Usage: startup.py <build dir> [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def measure(cmd, marker, env):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE if os.environ.get("BENCH_DEBUG") else subprocess.DEVNULL, env=env)
    try:
        for line in proc.stdout:
            if marker in line:
                elapsed = time.monotonic() - start
                with open(f"/proc/{proc.pid}/status") as f:
                    hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
                return elapsed, hwm
        raise RuntimeError(f"{cmd[0]} ended without printing {marker!r}")
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    programs = [
        ("Answer", [os.path.join(build, "app", "Answer")], b"write hwnd:"),
        ("minimal Qt window", [os.path.join(build, "bench", "minimal_window")], b"event loop running"),
    ]
    times = {name: [] for name, _, _ in programs}
    peaks = {name: [] for name, _, _ in programs}
    # The programs take turns, so that a change in the machine's load (other builds) falls on
    # both alike and the ratio stays meaningful.
    for _ in range(runs):
        for name, cmd, marker in programs:
            with tempfile.TemporaryDirectory() as app_dir, tempfile.TemporaryDirectory() as data_dir, \
                    tempfile.TemporaryDirectory() as ipc_dir:
                with open(os.path.join(app_dir, "log_setting.ini"), "w") as f:
                    f.write("[log]\nlevel=0\n")
                with open(os.path.join(app_dir, "local_setting.ini"), "w") as f:
                    f.write(f"[data]\ndir={data_dir}\n")
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ANSWER_APP_DIR=app_dir, TMPDIR=ipc_dir)
                elapsed, hwm = measure(cmd, marker, env)
                times[name].append(elapsed * 1000)
                peaks[name].append(hwm / 1024)
    print(f"{'program':<20} {'median ms':>10} {'worst ms':>10} {'peak RSS MiB':>13}")
    for name, _, _ in programs:
        print(f"{name:<20} {statistics.median(times[name]):>10.1f} {max(times[name]):>10.1f} "
              f"{max(peaks[name]):>13.1f}")
    answer, bare = (statistics.median(times[name]) for name, _, _ in programs)
    print(f"Answer takes {answer / bare:.2f} times as long as the bare window")


if __name__ == "__main__":
    main()
