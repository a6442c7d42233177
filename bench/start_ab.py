#!/usr/bin/env python3
"""The menu program's start in two or more builds, started in turn in one run with a bare C
program, so that the load of the machine weighs on each alike: CPU to the first full frame over
the bare program's, the first byte and the picture's first byte (its first cursor home, after the
modes a program may send first) after the start, the full frame, and max RSS. Medians.
It reports and never fails.

Usage: bench/start_ab.py build-a,build-b[,...] [rounds] [entries]
"""
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
BUILDS = sys.argv[1].split(",") if len(sys.argv) > 1 else ["build"]
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
ENTRIES = int(sys.argv[3]) if len(sys.argv) > 3 else 0
sys.argv = sys.argv[:1]
import side_by_side as sbs  # noqa: E402


def one_start(program, figures):
    start = time.monotonic()
    pid, fd = sbs.spawn(program)
    select.select([fd], [], [], 5)
    first = time.monotonic()
    out = bytearray()
    picture = None
    while picture is None and time.monotonic() - start < 5:
        if select.select([fd], [], [], 1)[0]:
            try:
                out += os.read(fd, 65536)
            except OSError:
                break
            if b"\x1b[H" in out or program.ready in out:
                picture = time.monotonic()
    last = sbs.read_until_quiet(fd, out, sbs.FRAME_PAUSE, 10, None if program.ready in out else program.ready)
    figures.setdefault("cpu", []).append(sbs.cpu_ns(pid) / 1e6)
    figures.setdefault("first byte", []).append((first - start) * 1000)
    figures.setdefault("picture", []).append(((picture or first) - start) * 1000)
    figures.setdefault("frame", []).append(((last or picture or first) - start) * 1000)
    figures.setdefault("rss", []).append(sbs.status_field(pid, "VmHWM"))
    sbs.end_with_esc(pid, fd)
    os.close(fd)


def main():
    work = tempfile.mkdtemp(prefix="quorra-start-ab-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        drive = sbs.quorra_drive(work, ENTRIES)
        env = sbs.environment(home, {"QUORRA_SOUND": "off", "QUORRA_DRIVE_C": drive})
        programs = [sbs.Program(b, [os.path.join(os.path.abspath(b), "quorrax")], drive, env, b"Time", sbs.RIGHT)
                    for b in BUILDS]
        bare = sbs.Program("bare C program", [sbs.bare_program(work)], home, sbs.environment(home), b"x", sbs.RIGHT)
        figures = {p.name: {} for p in programs + [bare]}
        for _ in range(ROUNDS):
            for p in programs + [bare]:
                one_start(p, figures[p.name])
        base = {k: statistics.median(v) for k, v in figures[bare.name].items()}
        print("| build (%d entries, %d rounds) | CPU over the bare program's, ms | first byte after the bare "
              "program's, ms | the picture's first byte after it, ms | full frame, ms | max RSS, KiB |" % (ENTRIES, ROUNDS))
        print("|---|---|---|---|---|---|")
        for p in programs:
            m = {k: statistics.median(v) for k, v in figures[p.name].items()}
            print("| %s | %.3f | %.3f | %.3f | %.2f | %d |" % (
                p.name, m["cpu"] - base["cpu"], m["first byte"] - base["first byte"],
                m["picture"] - base["first byte"], m["frame"], m["rss"]))
        print("load average at the end: %.1f %.1f %.1f" % os.getloadavg())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
