#!/usr/bin/env python3
"""The launch-and-return cycle side by side: Enter on a menu entry that runs a tiny program,
and the menu back when it ends. Quorra's cycle (quorrax, AUTOEXE.BAT, the program, X, X.BAT,
quorrax again, all under the interpreter quorra) with 3 and with 60 entries, against the
programs a user might pick instead: a shell loop around `dialog --menu`, the same around
`whiptail --menu` (60 entries each), and Midnight Commander's user menu (F2, then Enter).

Every program runs the same tiny C program, found through PATH, which notes the monotonic
clock at its main() and just before it ends. Measured from outside on an 80 x 25
pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8, ESCDELAY=25, QUORRA_SOUND=off), the
programs pinned to their own cores and this script to another, interleaved round after round:
- Enter -> the program's main(), and the program's end -> the first byte of the menu;
- CPU of one cycle: the CPU of a run with CYCLES cycles less that of a run with none (all
  processes of the run, from the rusage of the run's first process once it has ended);
- system calls of one cycle: the same difference under strace -f -c, with the calls that
  make most of them.
Medians over the rounds. It reports and never fails; a peer that is not installed
(scripts/setup --bench) is left out.

Usage: bench/launch_and_return.py [build-folder] [rounds] [program-cores] [bench-core]
       (cores as lists: 12,13 and 14; by default the last three of the machine)
"""
import os
import resource
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import side_by_side as sbs  # noqa: E402  the pseudo-terminal and strace helpers

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
LAST = os.cpu_count() - 1
PROGRAM_CORES = {int(c) for c in sys.argv[3].split(",")} if len(sys.argv) > 3 else {LAST - 2, LAST - 1}
BENCH_CORE = {int(sys.argv[4])} if len(sys.argv) > 4 else {LAST}
CYCLES = 5
STRACE_ROUNDS = 3
FRAME_PAUSE = 0.030
ENTER, ESC, F2, F10 = b"\r", b"\x1b", b"\x1bOQ", b"\x1b[21~"

TINY_C = r"""
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}
int main(int argc, char **argv) {
  const long long start = now();
  if (argc < 2) return 2;
  const int fd = open(argv[1], O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return 1;
  char line[64];
  const int n = snprintf(line, sizeof line, "%lld %lld\n", start, now());
  return write(fd, line, n) != n || close(fd) != 0;
}
"""


def tiny_program(work):
    folder = os.path.join(work, "bin")
    os.makedirs(folder)
    source = os.path.join(work, "tiny.c")
    with open(source, "w") as f:
        f.write(TINY_C)
    subprocess.run(["cc", "-O2", "-o", os.path.join(folder, "tiny"), source], check=True)
    return folder


def write_dos(path, lines):
    with open(path, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))


def quorra_drive(work, entries, stamps):
    """A drive C: as the installer leaves it, every entry running the tiny program and X."""
    drive = os.path.join(work, "C%d" % entries)
    os.makedirs(os.path.join(drive, "UM"))
    write_dos(os.path.join(drive, "X.BAT"), ["@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"])
    write_dos(os.path.join(drive, "QUORRAX.CFG"), ["C:\\UM\\", ""])
    write_dos(os.path.join(drive, "AUTOEXEC.BAT"), ["CALL X"])
    write_dos(os.path.join(drive, "UM", "ALARMX.DAT"), ["01-01-2000", "07:30", "07:30a", "OFF", ""])
    write_dos(os.path.join(drive, "UM", "MENU.DAT"), ["ENTRY %02d,tiny %s,X" % (i, stamps) for i in range(1, entries + 1)])
    shutil.copy(os.path.join(BUILD, "quorrax"), os.path.join(drive, "UM", "QUORRAX.EXE"))
    return drive


def peer_loop(program, stamps):
    items = " ".join('%d "Entry %02d"' % (i, i) for i in range(1, sbs.ENTRIES + 1))
    return ["/bin/sh", "-c", 'while %s --menu "Pick one" 25 80 17 %s; do tiny %s; done' % (program, items, stamps)]


class Cycle:
    """A program that shows a menu and runs the tiny program from it."""

    def __init__(self, name, argv, cwd, env, ready, run_keys, end_keys):
        self.name, self.argv, self.cwd, self.env = name, argv, cwd, env
        self.ready, self.run_keys, self.end_keys = ready, run_keys, end_keys


def start(cycle, wrap=None):
    """The program on a pseudo-terminal, on the program cores (the child inherits them)."""
    saved = os.sched_getaffinity(0)
    os.sched_setaffinity(0, PROGRAM_CORES)
    try:
        return sbs.spawn(cycle, wrap)
    finally:
        os.sched_setaffinity(0, saved)


def read_piece(fd):
    try:
        return os.read(fd, 65536)
    except OSError:
        return b""


def read_stamps(path):
    try:
        with open(path) as f:
            return [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    except OSError:
        return []


def one_cycle(cycle, fd, out, stamps, figures):
    """Enter on the entry, the program, the menu back; the two latencies."""
    for keys in cycle.run_keys[:-1]:
        os.write(fd, keys)
        sbs.read_until_quiet(fd, out, FRAME_PAUSE, 5)
    before = len(read_stamps(stamps))
    since = len(out)
    arrivals = []
    enter_ns = time.monotonic_ns()
    os.write(fd, cycle.run_keys[-1])
    deadline = time.monotonic() + 20
    # Each piece of output with the moment it came, until the program has ended and the menu's
    # frame is complete.
    while time.monotonic() < deadline:
        if select.select([fd], [], [], FRAME_PAUSE)[0]:
            data = read_piece(fd)
            if not data:
                return False  # the program has ended
            arrivals.append((time.monotonic_ns(), len(out)))
            out.extend(data)
            continue
        stamp = read_stamps(stamps)
        if len(stamp) > before and arrivals and arrivals[-1][0] > stamp[-1][1] and cycle.ready in out[since:]:
            break
    stamp = read_stamps(stamps)
    if len(stamp) <= before:
        return False
    main_ns, end_ns = stamp[-1]
    figures.setdefault("Enter -> the program's main(), ms", []).append((main_ns - enter_ns) / 1e6)
    after = [t for t, _ in arrivals if t > end_ns]
    if after:
        figures.setdefault("the program's end -> the menu's first byte, ms", []).append((after[0] - end_ns) / 1e6)
    return True


def run(cycle, stamps, cycles, figures, wrap=None):
    """One run: start, `cycles` cycles, end; the CPU of all its processes, in ms."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    pid, fd = start(cycle, wrap)
    out = bytearray()
    ok = sbs.read_until_quiet(fd, out, FRAME_PAUSE, 20, cycle.ready) is not None
    for _ in range(cycles):
        ok = ok and one_cycle(cycle, fd, out, stamps, figures if wrap is None else {})
    for keys in cycle.end_keys:
        try:
            os.write(fd, keys)
        except OSError:
            break
        sbs.read_until_quiet(fd, out, 0.1, 5)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if select.select([fd], [], [], 0.05)[0]:
            read_piece(fd)
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        ok = False
    os.close(fd)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000
    return cpu if ok else None


def syscalls(cycle, stamps, cycles, trace):
    run(cycle, stamps, cycles, {}, ["strace", "-f", "-c", "-o", trace])
    counts = sbs.strace_total(trace)
    os.unlink(trace)
    return counts


def main():
    if not os.access(os.path.join(BUILD, "quorrax"), os.X_OK) or not os.access(os.path.join(BUILD, "quorra"), os.X_OK):
        print("no quorrax and quorra in %s: build first (scripts/build)" % BUILD)
        return
    os.sched_setaffinity(0, BENCH_CORE)
    work = tempfile.mkdtemp(prefix="quorra-cycle-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".config", "mc"))
        stamps = os.path.join(work, "stamps")
        path = tiny_program(work) + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        env = lambda extra=None: dict(sbs.environment(home, extra), PATH=path)
        cycles = []
        for entries in (3, 60):
            drive = quorra_drive(work, entries, stamps)
            cycles.append(Cycle("quorrax, %d entries" % entries, [os.path.join(BUILD, "quorra")], drive,
                                env({"QUORRA_SOUND": "off", "QUORRA_DRIVE_C": drive}), b"Time", [ENTER],
                                [ESC, b"EXIT\r"]))
        for peer in ("dialog", "whiptail"):
            if shutil.which(peer):
                cycles.append(Cycle("%s loop" % peer, peer_loop(peer, stamps), home, env(), b"Cancel", [ENTER], [ESC]))
            else:
                print("%s is not installed (scripts/setup --bench): left out" % peer)
        if shutil.which("mc"):
            with open(os.path.join(home, ".config", "mc", "menu"), "w") as f:
                f.write("1       Run tiny\n\ttiny %s\n" % stamps)
            cycles.append(Cycle("mc user menu", ["mc", "-u"], home, env({"SHELL": "/bin/sh"}), b"Quit", [F2, ENTER],
                                [F10]))
        else:
            print("mc is not installed (scripts/setup --bench): left out")

        figures = {c.name: {} for c in cycles}
        for _ in range(ROUNDS):
            for c in cycles:
                idle = run(c, stamps, 0, {})
                busy = run(c, stamps, CYCLES, figures[c.name])
                if idle is not None and busy is not None:
                    figures[c.name].setdefault("CPU per cycle, ms", []).append((busy - idle) / CYCLES)
        breakdown = {}
        if shutil.which("strace"):
            trace = os.path.join(work, "trace")
            for c in cycles:
                for _ in range(STRACE_ROUNDS):
                    idle, busy = syscalls(c, stamps, 0, trace), syscalls(c, stamps, CYCLES, trace)
                    per = {k: (busy.get(k, 0) - idle.get(k, 0)) / CYCLES for k in set(busy) | set(idle)}
                    figures[c.name].setdefault("system calls per cycle", []).append(per["total"])
                    breakdown[c.name] = per
        report(cycles, figures, breakdown)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(cycles, figures, breakdown):
    names = [c.name for c in cycles]
    ours = [n for n in names if n.startswith("quorrax")]
    peers = [n for n in names if n not in ours]
    keys = []
    for n in names:
        keys += [k for k in figures[n] if k not in keys]
    print("| figure (median of %d rounds) | %s | best peer |" % (ROUNDS, " | ".join(names)))
    print("|" + "---|" * (len(names) + 2))
    for key in keys:
        medians = {n: statistics.median(figures[n][key]) for n in names if figures[n].get(key)}
        best = min((medians[n], n) for n in peers if n in medians) if any(n in medians for n in peers) else None
        cells = ["%.2f" % medians[n] if n in medians else "n/a" for n in names]
        ratios = ""
        if best and best[0] > 0:
            ratios = " (%s)" % ", ".join("%.2f" % (medians[n] / best[0]) for n in ours if n in medians)
        print("| %s | %s | %s%s |" % (key, " | ".join(cells), best[1] if best else "n/a", ratios))
    for n in names:
        per = breakdown.get(n)
        if per:
            top = sorted(((v, k) for k, v in per.items() if k != "total"), reverse=True)[:8]
            print("%s, calls per cycle: %s" % (n, ", ".join("%s %.0f" % (k, v) for v, k in top)))
    print("load average at the end: %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    try:
        main()
    except Exception as problem:  # a benchmark reports; it never fails what runs it
        print("launch_and_return: stopped early: %s" % problem)
