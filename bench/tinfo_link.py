#!/usr/bin/env python3
"""What linking the terminfo library statically saves at every start.

bench/tinfo_link.py [build-folder] [rounds]

Builds the programs a second time beside the build folder (<build>-shared-tinfo, configured with
QUORRA_STATIC_TINFO=OFF, so that they load libtinfo.so.6), then starts each program of both builds
with --version, interleaved round after round, and reports the medians of the CPU time (user and
system) and of the wall time from spawn to exit, and the sizes of the distribution's stripped copies. --version ends before
any terminal work, so the difference is the loader's: finding, mapping and relocating the shared
library. It reports and never fails.
"""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["quorrax", "quorra-install"]
DIST_COPIES = {"quorrax": "QUORRAX.EXE", "quorra-install": "INSTALL.EXE"}  # stripped, as installed


def build_shared(build):
    shared = build.rstrip("/") + "-shared-tinfo"
    if not os.path.exists(os.path.join(shared, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", shared, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQUORRA_STATIC_TINFO=OFF", "-DQUORRA_TESTS=OFF", "-DQUORRA_BENCH=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", shared, "--target", "programs"], check=True, stdout=subprocess.DEVNULL)
    return shared


def start(program):
    began = time.perf_counter()
    pid = os.posix_spawn(program, [program, "--version"], os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime, time.perf_counter() - began


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    shared = build_shared(build)
    variants = {"static libtinfo": build, "shared libtinfo.so": shared}
    cpu = {(v, p): [] for v in variants for p in PROGRAMS}
    wall = {(v, p): [] for v in variants for p in PROGRAMS}
    for _ in range(rounds):
        for program in PROGRAMS:
            for variant, folder in variants.items():
                c, w = start(os.path.join(folder, program))
                cpu[(variant, program)].append(c)
                wall[(variant, program)].append(w)
    print(f"{rounds} starts of each, load average {os.getloadavg()[0]:.1f}")
    print("| program | link | CPU per start, ms | wall per start, ms | stripped size, bytes |")
    print("|---|---|---|---|---|")
    for program in PROGRAMS:
        for variant, folder in variants.items():
            size = os.path.getsize(os.path.join(folder, "dist", DIST_COPIES[program]))
            print(f"| {program} | {variant} | {statistics.median(cpu[(variant, program)]) * 1000:.3f} | "
                  f"{statistics.median(wall[(variant, program)]) * 1000:.3f} | {size:,} |")


if __name__ == "__main__":
    main()
