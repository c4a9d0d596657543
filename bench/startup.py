#!/usr/bin/env python3
"""Whole-process start-up of Answer against a minimal Qt window program.

Each run starts the program under the offscreen platform in a fresh application and data directory
(the two programs in turn), waits for the line it prints on entering its event loop ("write hwnd:"
for Answer, the last step before the loop), reads the peak resident memory (VmHWM) at that moment
and kills it.
Where `perf` is installed, each run also goes under `perf stat -e task-clock`, whose counting is
switched off at the marker (the program is stopped meanwhile) before the program is ended, so the
CPU time of all its threads up to that line is reported too:
on a machine that other work loads, that number moves much less than the wall-clock time.
With a student count, Answer starts with a configured class of that many students, each with a
stored photo (the panel loads the roster and every photo before it shows).
With BENCH_INSTRUCTIONS=1, each program also runs once under callgrind, which counts the
instructions executed up to the marker exactly, by all threads and (in a second run) by the main
thread alone, the start's critical path (the profile is written when the marker's function is
entered or left): the same on every run, whatever the machine's load, and open to
callgrind_annotate (the profiles are kept under /tmp).
Usage: startup.py <build dir> [runs] [students]
"""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import json
import struct
import zlib


def perf_stat_children(perf_pid):
    """The pid of the program that perf stat started."""
    for _ in range(200):
        try:
            with open(f"/proc/{perf_pid}/task/{perf_pid}/children") as f:
                pids = f.read().split()
            if pids:
                return int(pids[0])
        except OSError:
            pass
        time.sleep(0.001)
    raise RuntimeError("perf stat started no program")


def measure(cmd, marker, env, use_perf):
    """Wall-clock ms to the marker, peak RSS in KiB and, under perf, CPU ms of all threads."""
    with tempfile.TemporaryDirectory() as perf_dir:
        perf_out, ctl, ack = (os.path.join(perf_dir, n) for n in ("stat", "ctl", "ack"))
        full = cmd
        if use_perf:
            # perf's counters are switched off through its control fifo at the marker, so that the
            # program can then end cleanly (leaving no shared memory segment behind) uncounted.
            os.mkfifo(ctl)
            os.mkfifo(ack)
            full = ["perf", "stat", "-x,", "-e", "task-clock", "-o", perf_out, "--control",
                    f"fifo:{ctl},{ack}", "--"] + cmd
        start = time.monotonic()
        proc = subprocess.Popen(full, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE if os.environ.get("BENCH_DEBUG") else subprocess.DEVNULL,
                                env=env)
        program = perf_stat_children(proc.pid) if use_perf else proc.pid
        cpu = None
        seen = []
        try:
            for line in proc.stdout:
                seen = (seen + [line.decode(errors="replace").rstrip()])[-3:]
                if marker in line:
                    elapsed = time.monotonic() - start
                    if use_perf:
                        os.kill(program, signal.SIGSTOP)
                        ctl_fd = os.open(ctl, os.O_RDWR)
                        ack_fd = os.open(ack, os.O_RDWR)
                        os.write(ctl_fd, b"disable\n")
                        if not select.select([ack_fd], [], [], 10)[0]:
                            raise RuntimeError("perf did not acknowledge")
                        os.read(ack_fd, 16)
                        os.close(ctl_fd)
                        os.close(ack_fd)
                    with open(f"/proc/{program}/status") as f:
                        hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
                    if use_perf:
                        os.kill(program, signal.SIGCONT)
                        os.kill(program, signal.SIGTERM)
                        proc.wait(timeout=60)
                        with open(perf_out) as f:
                            for row in f.read().splitlines():
                                fields = row.split(",")
                                if len(fields) > 2 and fields[2].startswith("task-clock"):
                                    cpu = float(fields[0])
                    return elapsed, hwm, cpu
            raise RuntimeError(f"{cmd[0]} ended without printing {marker!r}; last lines: {seen}")
        finally:
            if proc.poll() is None:
                if use_perf:
                    os.kill(program, signal.SIGCONT)
                    os.kill(program, signal.SIGTERM)
                else:
                    proc.terminate()
                try:
                    proc.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


def count_instructions(cmd, marker, env, dump_option, main_thread_only=False):
    """Instructions up to the marker, counted by callgrind: of all threads, or of the main thread
    alone (the start's critical path, which work moved to worker threads leaves); the profile's
    path."""
    out = tempfile.mkdtemp(prefix="startup-callgrind-")
    threads = ["--separate-threads=yes"] if main_thread_only else []
    full = ["valgrind", "--tool=callgrind", "--dump-instr=no", dump_option,
            f"--callgrind-out-file={out}/callgrind.out"] + threads + cmd
    proc = subprocess.Popen(full, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    try:
        for line in proc.stdout:
            if marker in line:
                break
        else:
            raise RuntimeError(f"{cmd[0]} ended without printing {marker!r} under callgrind")
        # The dump made at the marker's function is the first part of the profile (of the main
        # thread, "-01", when the threads are counted apart).
        part = os.path.join(out, "callgrind.out.1-01" if main_thread_only else "callgrind.out.1")
        for _ in range(600):
            if os.path.exists(part):
                with open(part) as f:
                    totals = [l for l in f if l.startswith(("totals:", "summary:"))]
                if totals:
                    return int(totals[-1].split()[1]), part
            time.sleep(0.05)
        raise RuntimeError("callgrind wrote no profile at the marker")
    finally:
        # Ended as a user would end it, so that its lock leaves no shared memory segment behind.
        proc.terminate()
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def photo_png(seed, width=120, height=160):
    """A small RGB picture of one colour, different per student."""
    row = b"\x00" + bytes(((seed * 37) % 256, (seed * 91) % 256, (seed * 53) % 256)) * width
    raw = row * height

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def write_class(data_dir, students):
    """A configured class 101 with its student list and a stored photo for every student."""
    with open(os.path.join(data_dir, "install_info.conf"), "w") as f:
        f.write("[install]\ngroupId=101\nname=bench class\nschoolId=9\n")
    os.makedirs(os.path.join(data_dir, "Info", "students"), exist_ok=True)
    os.makedirs(os.path.join(data_dir, "studentImg_"), exist_ok=True)
    datas = []
    for i in range(students):
        sid = 101000 + i
        datas.append({"sid": sid, "empName": f"student {i}", "sex": 1,
                      "imgUrl": f"http://127.0.0.1:9/photo/{sid}.png",
                      "imageLastUpdateTime": "2024-03-01 08:00:00", "macs": [{"mac": f"C0DE{i:04d}"}]})
        with open(os.path.join(data_dir, "studentImg_", f"{sid}_20240301080000"), "wb") as f:
            f.write(photo_png(i))
    with open(os.path.join(data_dir, "Info", "students", "101.txt"), "w") as f:
        json.dump({"code": 0, "msg": "", "datas": datas}, f)


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    students = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    programs = [
        ("Answer", [os.path.join(build, "app", "Answer")], b"write hwnd:"),
        ("minimal Qt window", [os.path.join(build, "bench", "minimal_window")], b"event loop running"),
    ]
    # Where callgrind writes its profile: as the marker's function is left, or before the marker is
    # printed.
    dump_options = {"Answer": "--dump-after=*SingleInstanceLock::writeWindowId*",
                    "minimal Qt window": "--dump-before=puts"}
    use_perf = shutil.which("perf") is not None and not os.environ.get("BENCH_NO_PERF")
    times = {name: [] for name, _, _ in programs}
    cpus = {name: [] for name, _, _ in programs}
    peaks = {name: [] for name, _, _ in programs}
    # The programs take turns, so that a change in the machine's load (other builds) falls on
    # both alike and the ratio stays meaningful.
    instructions = {}
    count = bool(os.environ.get("BENCH_INSTRUCTIONS")) and shutil.which("valgrind") is not None
    # One runtime folder for all runs, as in a desktop session: it holds the single-instance lock
    # (free again once a run has ended) and the speech service that the first run starts and the
    # later ones find running.
    runtime_dir = tempfile.mkdtemp(prefix="startup-runtime-")
    try:
        run_all(programs, runs, students, count, use_perf, runtime_dir, dump_options, times, cpus, peaks,
                instructions)
    finally:
        shutil.rmtree(runtime_dir, ignore_errors=True)
    report(programs, students, times, cpus, peaks, instructions)


def run_all(programs, runs, students, count, use_perf, runtime_dir, dump_options, times, cpus, peaks,
            instructions):
    for turn in range(runs + (1 if count else 0)):
        for name, cmd, marker in programs:
            with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as app_dir, \
                    tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as data_dir, \
                    tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as ipc_dir:
                with open(os.path.join(app_dir, "log_setting.ini"), "w") as f:
                    f.write("[log]\nlevel=0\n")
                with open(os.path.join(app_dir, "local_setting.ini"), "w") as f:
                    f.write(f"[data]\ndir={data_dir}\n")
                if students and name == "Answer":
                    write_class(data_dir, students)
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ANSWER_APP_DIR=app_dir, TMPDIR=ipc_dir,
                           XDG_RUNTIME_DIR=runtime_dir)
                if turn == runs:
                    instructions[name] = (count_instructions(cmd, marker, env, dump_options[name]),
                                          count_instructions(cmd, marker, env, dump_options[name], True))
                    continue
                try:
                    elapsed, hwm, cpu = measure(cmd, marker, env, use_perf)
                except RuntimeError as error:
                    # Seen rarely on a heavily loaded machine; said, and the run made once more.
                    print(f"run repeated: {error}", file=sys.stderr)
                    elapsed, hwm, cpu = measure(cmd, marker, env, use_perf)
                times[name].append(elapsed * 1000)
                if cpu is not None:
                    cpus[name].append(cpu)
                peaks[name].append(hwm / 1024)


def report(programs, students, times, cpus, peaks, instructions):
    if students:
        print(f"Answer with a class of {students} students with photos")
    print(f"{'program':<20} {'median ms':>10} {'worst ms':>10} {'peak RSS MiB':>13} {'CPU median ms':>14} "
          f"{'CPU worst ms':>13}")
    for name, _, _ in programs:
        cpu = (f"{statistics.median(cpus[name]):>14.1f} {max(cpus[name]):>13.1f}" if cpus[name] else "")
        print(f"{name:<20} {statistics.median(times[name]):>10.1f} {max(times[name]):>10.1f} "
              f"{max(peaks[name]):>13.1f} {cpu}")
    answer, bare = (statistics.median(times[name]) for name, _, _ in programs)
    print(f"Answer takes {answer / bare:.2f} times as long as the bare window")
    if all(cpus[name] for name, _, _ in programs):
        answer, bare = (statistics.median(cpus[name]) for name, _, _ in programs)
        print(f"Answer uses {answer / bare:.2f} times the bare window's CPU time")
    if instructions:
        for name, _, _ in programs:
            (total, path), (main_thread, main_path) = instructions[name]
            print(f"{name:<20} {total / 1e6:>10.1f} M instructions to the marker ({path})")
            print(f"{'':<20} {main_thread / 1e6:>10.1f} M of them on the main thread ({main_path})")
        answer, bare = (instructions[name][0][0] for name, _, _ in programs)
        print(f"Answer executes {answer / bare:.2f} times the bare window's instructions")
        answer, bare = (instructions[name][1][0] for name, _, _ in programs)
        print(f"On the main thread: {answer / bare:.2f} times the bare window's")


if __name__ == "__main__":
    main()
