#!/usr/bin/env python3
"""Quorra's menu program side by side with two terminal menu programs a user might pick
instead (dialog and whiptail, each showing a 60-entry menu), measured from outside on an
80 x 25 pseudo-terminal with TERM=xterm-256color and an escape delay of 25 ms for all.
The programs run interleaved, round after round; the figures are medians. It reports and
never fails: a peer that is not installed (scripts/setup --bench) is left out.

Usage: bench/side_by_side.py [build-folder] [rounds]
"""
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
ESCDELAY_MS = 25
ENTRIES = 60
# The frame is complete when the output has paused this long after its last part appeared.
FRAME_PAUSE = 0.030
IDLE_SECONDS = 10
# The sum of the button cues' own durations for 60 buttons: 119 tones of 3/32 tick each
# (0.1 tick counted in 1/32 tick), the last one heard after the frame.
TICKS_PER_SECOND = 18.20648
RHYTHM_MS = 119 * (3 / 32) / TICKS_PER_SECOND * 1000
DOWN, RIGHT, PGDN, ESC = b"\x1b[B", b"\x1b[C", b"\x1b[6~", b"\x1b"


def bare_program(work):
    """A C program that draws one byte and waits for a key: what any program costs."""
    source = os.path.join(work, "bare.c")
    with open(source, "w") as f:
        f.write('#include <unistd.h>\nint main(void){char c;write(1,"x",1);return read(0,&c,1)<0;}\n')
    binary = os.path.join(work, "bare")
    subprocess.run(["cc", "-O2", "-o", binary, source], check=True)
    return binary


RHYTHM_FLOOR_C = r"""
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>
/* The least the start-up rhythm can cost: a frame, then one write of a button's two rows and one
   timed wait for each of the 60 buttons, at the cues' times (the first wait one tone, the others
   two: 3/32 tick each), then a key. */
static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}
int main(void) {
  static char frame[6600], button[100];
  memset(frame, ' ', sizeof frame);
  memcpy(frame, "Time", 4);
  memset(button, '#', sizeof button);
  const long long tone = (long long)(3.0 / 32 / 18.20648 * 1e9);
  long long due = now();
  if (write(1, frame, sizeof frame) < 0) return 1;
  for (int i = 0; i < 60; ++i) {
    if (i > 0 && write(1, button, sizeof button) < 0) return 1;
    due += i == 0 ? tone : 2 * tone;
    for (long long left; (left = due - now()) > 0;) {
      struct timeval tv = {left / 1000000000LL, (left % 1000000000LL + 999) / 1000};
      select(0, NULL, NULL, NULL, &tv);
    }
  }
  char c;
  return read(0, &c, 1) < 0;
}
"""


def rhythm_floor_program(work):
    source = os.path.join(work, "rhythm_floor.c")
    with open(source, "w") as f:
        f.write(RHYTHM_FLOOR_C)
    binary = os.path.join(work, "rhythm_floor")
    subprocess.run(["cc", "-O2", "-o", binary, source], check=True)
    return binary


def quorra_drive(work, entries):
    drive = os.path.join(work, "C%d" % entries)
    os.makedirs(os.path.join(drive, "UM"))
    with open(os.path.join(drive, "QUORRAX.CFG"), "w", newline="") as f:
        f.write("C:\\UM\r\n\r\n")
    with open(os.path.join(drive, "UM", "MENU.DAT"), "w", newline="") as f:
        for i in range(1, entries + 1):
            f.write("ENTRY %02d,CD \\,X\r\n" % i)
    return drive


def peer_menu(program):
    items = []
    for i in range(1, ENTRIES + 1):
        items += ["%d" % i, "Entry %02d" % i]
    return [program, "--menu", "Pick one", "25", "80", "17"] + items


class Program:
    def __init__(self, name, argv, cwd, env, ready, page_key):
        self.name, self.argv, self.cwd, self.env, self.ready, self.page_key = name, argv, cwd, env, ready, page_key


def environment(home, extra=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TERM": "xterm-256color",
           "LANG": "C.UTF-8", "ESCDELAY": str(ESCDELAY_MS), "TZ": os.environ.get("TZ", "UTC")}
    env.update(extra or {})
    return env


def cpu_ns(pid):
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0])
    except OSError:
        return 0


def status_field(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def spawn(program, wrap=None):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(program.cwd)
        argv = (wrap or []) + program.argv
        os.execvpe(argv[0], argv, program.env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until_quiet(fd, out, pause, limit, must=None):
    """Reads until the output has paused `pause` seconds (after `must` appeared); returns the
    time of the last output, or None when the program ended."""
    last = time.monotonic()
    end = last + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], pause)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return None
            if not data:
                return None
            out.extend(data)
            last = time.monotonic()
        elif must is None or must in out:
            return last
    return last


def as_terminal_sends(keys, out):
    """Cursor keys as the terminal sends them: ESC O x once the program has turned the
    terminal's application cursor mode on (smkx, as curses programs do)."""
    if b"\x1b[?1h" in out and keys.startswith(b"\x1b[") and len(keys) == 3:
        return b"\x1bO" + keys[2:]
    return keys


def first_byte_after(fd, keys, out):
    keys = as_terminal_sends(keys, out)
    start = time.monotonic()
    os.write(fd, keys)
    ready, _, _ = select.select([fd], [], [], 2)
    first = time.monotonic() - start if ready else None
    before = len(out)
    read_until_quiet(fd, out, FRAME_PAUSE, 2)
    return first, len(out) - before


def end_with_esc(pid, fd):
    start = time.monotonic()
    os.write(fd, ESC)
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return time.monotonic() - start
        if time.monotonic() - start > 5:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            return None
        ready, _, _ = select.select([fd], [], [], 0.0005)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass


def one_run(program, figures, keys=True):
    out = bytearray()
    start = time.monotonic()
    pid, fd = spawn(program)
    last = read_until_quiet(fd, out, FRAME_PAUSE, 10, program.ready)
    cpu = cpu_ns(pid)
    if last is None:
        os.waitpid(pid, 0)
        return
    figures.setdefault("first frame, ms", []).append((last - start) * 1000)
    figures.setdefault("start-up CPU, ms", []).append(cpu / 1e6)
    figures.setdefault("first frame bytes", []).append(len(out))
    if keys:
        first, size = first_byte_after(fd, DOWN, out)
        if first is not None:
            figures.setdefault("Down: first byte, ms", []).append(first * 1000)
            figures.setdefault("Down: bytes", []).append(size)
        first, size = first_byte_after(fd, program.page_key, out)
        if first is not None:
            figures.setdefault("page move: first byte, ms", []).append(first * 1000)
    figures.setdefault("max RSS, KiB", []).append(status_field(pid, "VmHWM"))
    took = end_with_esc(pid, fd)
    if took is not None:
        figures.setdefault("Esc to exit, ms", []).append(took * 1000)
    os.close(fd)


def idle_run(program, figures):
    """Wake-ups and syscalls per second of the program left alone after its first frame."""
    out = bytearray()
    pid, fd = spawn(program)
    read_until_quiet(fd, out, FRAME_PAUSE, 10, program.ready)
    time.sleep(1)
    switches = lambda: status_field(pid, "voluntary_ctxt_switches") + status_field(pid, "nonvoluntary_ctxt_switches")
    trace = os.path.join(tempfile.gettempdir(), "quorra-idle-%d.strace" % pid)

    def sit(seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if select.select([fd], [], [], 0.2)[0]:
                os.read(fd, 65536)

    # The wake-ups first, with nothing attached; then the syscalls under strace.
    before = switches()
    sit(IDLE_SECONDS)
    figures.setdefault("idle wake-ups per second", []).append((switches() - before) / IDLE_SECONDS)
    if shutil.which("strace"):
        tracer = subprocess.Popen(["strace", "-c", "-f", "-o", trace, "-p", str(pid)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sit(IDLE_SECONDS)
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        figures.setdefault("idle syscalls per second", []).append(strace_total(trace)["total"] / IDLE_SECONDS)
        os.unlink(trace)
    end_with_esc(pid, fd)
    os.close(fd)


def strace_total(path):
    counts = {"total": 0}
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 5 and parts[0][0].isdigit() and parts[3].isdigit():
                    name = parts[-1]
                    calls = int(parts[3])
                    counts[name] = calls
                    if name != "total":
                        counts["total"] += calls
    except OSError:
        pass
    return counts


def syscall_run(program, figures):
    """The syscalls of one start-up to the first frame and the end with Esc."""
    if not shutil.which("strace"):
        return
    trace = os.path.join(tempfile.gettempdir(), "quorra-startup-%d.strace" % os.getpid())
    out = bytearray()
    pid, fd = spawn(program, ["strace", "-c", "-f", "-o", trace])
    read_until_quiet(fd, out, 0.2, 20, program.ready)
    end_with_esc(pid, fd)
    os.close(fd)
    counts = strace_total(trace)
    os.unlink(trace)
    figures.setdefault("start-up writes", []).append(counts.get("write", 0) + counts.get("writev", 0))
    figures.setdefault("start-up polls", []).append(sum(counts.get(n, 0) for n in ("poll", "ppoll", "select", "pselect6")))
    figures.setdefault("start-up ioctls", []).append(counts.get("ioctl", 0))


def main():
    quorrax = os.path.join(BUILD, "quorrax")
    if not os.access(quorrax, os.X_OK):
        print("no %s: build first (scripts/build)" % quorrax)
        return
    work = tempfile.mkdtemp(prefix="quorra-side-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        bare = bare_program(work)
        sound = {"QUORRA_SOUND": "off"}
        drive60, drive0 = quorra_drive(work, ENTRIES), quorra_drive(work, 0)
        programs = [Program("quorrax", [quorrax], drive60,
                            environment(home, dict(sound, QUORRA_DRIVE_C=drive60)), b"Time", RIGHT)]
        for peer in ("dialog", "whiptail"):
            if shutil.which(peer):
                programs.append(Program(peer, peer_menu(peer), home, environment(home), b"Cancel", PGDN))
            else:
                print("%s is not installed (scripts/setup --bench): left out" % peer)
        empty = Program("quorrax, empty menu", [quorrax], drive0,
                        environment(home, dict(sound, QUORRA_DRIVE_C=drive0)), b"Time", RIGHT)
        baseline = Program("bare C program", [bare], home, environment(home), b"x", RIGHT)
        floor = Program("rhythm floor", [rhythm_floor_program(work)], home, environment(home), b"Time", RIGHT)

        figures = {p.name: {} for p in programs + [empty, baseline, floor]}
        for _ in range(ROUNDS):
            for p in programs:
                one_run(p, figures[p.name])
            one_run(empty, figures[empty.name])
            one_run(baseline, figures[baseline.name], keys=False)
            one_run(floor, figures[floor.name], keys=False)
        for p in programs:
            for _ in range(3):
                syscall_run(p, figures[p.name])
            idle_run(p, figures[p.name])

        bare_cpu = statistics.median(figures[baseline.name]["start-up CPU, ms"])
        for p in programs:
            f = figures[p.name]
            f["start-up CPU over a bare C program's, ms"] = [c - bare_cpu for c in f["start-up CPU, ms"]]
        q, e = figures["quorrax"], figures[empty.name]
        q["button rhythm: time over the cues' own %.0f ms" % RHYTHM_MS] = [
            statistics.median(q["first frame, ms"]) - statistics.median(e["first frame, ms"]) - RHYTHM_MS]
        q["first frame without the buttons (empty menu), ms"] = e["first frame, ms"]
        q["start-up CPU without the buttons (empty menu) over a bare C program's, ms"] = [
            c - bare_cpu for c in e["start-up CPU, ms"]]
        q["start-up CPU of the rhythm's floor (a C program's frame, 60 writes and 60 waits) over a bare C program's, ms"] = [
            c - bare_cpu for c in figures[floor.name]["start-up CPU, ms"]]
        report(programs, figures)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(programs, figures):
    names = [p.name for p in programs]
    rows = []
    for key in figures["quorrax"]:
        if key == "start-up CPU, ms":
            continue
        medians = [statistics.median(figures[n][key]) if figures[n].get(key) else None for n in names]
        rows.append((key, medians))
    header = "| figure (median of %d rounds) | " % ROUNDS + " | ".join(names) + " | quorrax / best peer |"
    print(header)
    print("|" + "---|" * (len(names) + 2))
    for key, medians in rows:
        cells = ["%.2f" % m if m is not None else "n/a" for m in medians]
        peers = [m for m in medians[1:] if m is not None]
        ratio = "n/a"
        if peers and medians[0] is not None and min(peers) > 0:
            ratio = "%.2f" % (medians[0] / min(peers))
        print("| %s | %s | %s |" % (key, " | ".join(cells), ratio))


if __name__ == "__main__":
    try:
        main()
    except Exception as problem:  # a benchmark reports; it never fails what runs it
        print("side_by_side: stopped early: %s" % problem)
    sys.exit(0)
