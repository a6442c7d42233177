#!/usr/bin/env python3
"""A DOS program from the menu through DOSBox, measured from outside on a desktop of its own.

Usage: bench/dosbox_cycle.py [build-folder] [rounds] [setting ...]   (settings: their names' beginnings)

On an Xvfb display (a free number between :50 and :99), quorra boots a drive whose menu has
one entry, CD \\DOS / SCREEN / X; SCREEN.COM (tests/dos/screen.asm, assembled by the build when
nasm is installed) fills the text screen with red and waits for a key. For each DOSBox setting
tried (a DOSBOX.CONF beside the program), in rounds:
- start to first draw: Enter sent to the menu's pane until the window's middle pixel is red
  (polled with ImageMagick's import: the figure includes up to one screenshot's time);
- DOSBox's resident memory and CPU (share of one core over 2 s) while the program waits;
- end to menu: the key typed into the window (xdotool) until the menu shows again in tmux;
and, without a screen (QUORRA_DOSBOX_VIDEO=none), the time of `quorra /C C:\\DOS\\HELLO 5`.
Medians are printed as a Markdown table. It reports and never fails.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
CHOSEN = sys.argv[3:]
DOS = os.path.join(BUILD, "tests", "dos")

SETTINGS = [
    ("generated configuration only", ""),
    ("core=normal", "[cpu]\ncore=normal\n"),
    ("core=dynamic", "[cpu]\ncore=dynamic\n"),
    ("cycles=max", "[cpu]\ncycles=max\n"),
    ("cycles=3000 (fixed)", "[cpu]\ncycles=3000\n"),
    ("output=opengl", "[sdl]\noutput=opengl\n"),
    ("output=overlay", "[sdl]\noutput=overlay\n"),
    ("nosound=true", "[mixer]\nnosound=true\n"),
    ("machine=vgaonly", "[dosbox]\nmachine=vgaonly\n"),
    ("memsize=4", "[dosbox]\nmemsize=4\n"),
]


def dos_lines(path, lines):
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


def free_display():
    numbers = list(range(50, 100))
    random.shuffle(numbers)
    for n in numbers:
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise SystemExit("no free X display number")


def wait(condition, timeout=30.0, step=0.005):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


class Desktop:
    def __init__(self):
        self.number = free_display()
        self.name = f":{self.number}"
        self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait(lambda: os.path.exists(f"/tmp/.X11-unix/X{self.number}"), 20):
            raise SystemExit("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=self.name)

    def run(self, *argv):
        # import can hang on a window that draws through OpenGL on this server.
        try:
            return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=5)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess(argv, 124, "", "")

    def window(self):
        out = self.run("xdotool", "search", "--name", "DOSBox").stdout.split()
        return out[0] if out else None

    def red_middle(self, window, shot):
        if self.run("import", "-window", window, shot).returncode != 0:
            return False
        rgb = self.run("convert", shot, "-format", "%[fx:int(255*p{320,200}.r)] %[fx:int(255*p{320,200}.g)]", "info:")
        parts = rgb.stdout.split()
        return len(parts) == 2 and int(parts[0]) > 150 and int(parts[1]) < 40

    def close(self):
        self.server.terminate()
        self.server.wait()


def process_figures(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))

    def ticks():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    hz = os.sysconf("SC_CLK_TCK")
    before = ticks()
    time.sleep(2.0)
    return rss, 100.0 * (ticks() - before) / hz / 2.0


def dosbox_child(parent):
    out = subprocess.run(["pgrep", "-x", "dosbox"], capture_output=True, text=True).stdout.split()
    for pid in out:
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"QUORRA_BENCH_MARK={parent}".encode() in f.read():
                    return int(pid)
        except OSError:
            pass
    return None


def one_round(desktop, work, tmux_conf, number):
    sock = os.path.join(work, f"sock{number}")  # a server of its own: the last one may still be ending
    env = {"QUORRA_DRIVE_C": os.path.join(work, "C"), "HOME": os.path.join(work, "home"), "LANG": "C.UTF-8",
           "PATH": "/usr/bin:/bin", "QUORRA_SOUND": "off", "DISPLAY": desktop.name, "TERM": "tmux-256color", "QUORRA_BENCH_MARK": work,
           "TMPDIR": os.path.join(work, "tmp")}
    command = "env -i " + " ".join(f"{k}={v}" for k, v in env.items()) + f" {BUILD}/quorra"
    subprocess.run(["tmux", "-S", sock, "-f", tmux_conf, "new-session", "-d", "-x", "80", "-y", "25", "-c",
                    os.path.join(work, "C"), command], check=True)

    def screen():
        return subprocess.run(["tmux", "-S", sock, "capture-pane", "-p"], capture_output=True, text=True).stdout

    try:
        if not wait(lambda: "FULL SCREEN" in screen()):
            return None
        time.sleep(0.5)
        started = time.monotonic()
        subprocess.run(["tmux", "-S", sock, "send-keys", "Enter"], check=True)
        window = wait(desktop.window)
        shot = os.path.join(work, "shot.png")
        if not window or not wait(lambda: desktop.red_middle(window, shot), timeout=10, step=0):
            return None
        first_draw = time.monotonic() - started
        pid = dosbox_child(work)
        rss, cpu = process_figures(pid) if pid else (0, 0.0)
        desktop.run("xdotool", "windowfocus", "--sync", window)
        ended = time.monotonic()
        desktop.run("xdotool", "key", "a")
        if not wait(lambda: "FULL SCREEN" in screen()):
            return None
        return first_draw, time.monotonic() - ended, rss, cpu
    finally:
        # A DOSBox that never drew outlives its terminal: it goes with the round.
        pid = dosbox_child(work)
        if pid:
            os.kill(pid, 9)
        subprocess.run(["tmux", "-S", sock, "kill-server"], capture_output=True)


def headless_run(work):
    env = {"QUORRA_DRIVE_C": os.path.join(work, "C"), "HOME": os.path.join(work, "home"), "LANG": "C.UTF-8",
           "PATH": "/usr/bin:/bin", "QUORRA_SOUND": "off", "QUORRA_DOSBOX_VIDEO": "none",
           "TMPDIR": os.path.join(work, "tmp")}
    started = time.monotonic()
    subprocess.run([f"{BUILD}/quorra", "/C", "C:\\DOS\\HELLO 5"], env=env, cwd=os.path.join(work, "C"),
                   capture_output=True)
    return time.monotonic() - started


def main():
    for program in ("SCREEN.COM", "HELLO.COM"):
        if not os.path.exists(os.path.join(DOS, program)):
            raise SystemExit(f"{DOS}/{program} is missing: build with nasm installed")
    work = tempfile.mkdtemp(prefix="quorra-dosbox-bench-")
    desktop = Desktop()
    try:
        for sub in ("C/UM", "C/DOS", "home", "tmp"):
            os.makedirs(os.path.join(work, sub), exist_ok=True)
        for program in ("SCREEN.COM", "HELLO.COM"):
            shutil.copy(os.path.join(DOS, program), os.path.join(work, "C/DOS", program))
        shutil.copy(os.path.join(BUILD, "quorrax"), os.path.join(work, "C/UM/QUORRAX.EXE"))
        dos_lines(os.path.join(work, "C/X.BAT"), ["@ECHO OFF", "C:", "CD C:\\UM", "QUORRAX.EXE", "CALL AUTOEXE"])
        dos_lines(os.path.join(work, "C/QUORRAX.CFG"), ["C:\\UM\\", ""])
        dos_lines(os.path.join(work, "C/AUTOEXEC.BAT"), ["CALL X"])
        dos_lines(os.path.join(work, "C/UM/MENU.DAT"), ["FULL SCREEN,CD \\DOS,SCREEN,X"])
        tmux_conf = os.path.join(work, "tmux.conf")
        with open(tmux_conf, "w") as f:
            f.write("set -g default-terminal tmux-256color\nset -g escape-time 0\n")
        version = desktop.run("dosbox", "-version").stdout.split()
        print(f"DOSBox {version[2].rstrip(',') if len(version) > 2 else '?'}, {ROUNDS} rounds, medians")
        print("| DOSBox setting | start to first draw, s | end to menu, s | DOSBox RSS, MiB | CPU waiting for a key, % of a core | headless run, s |")
        print("|---|---|---|---|---|---|")
        rounds_run = 0
        for name, conf in SETTINGS:
            if CHOSEN and not any(name.startswith(c) for c in CHOSEN):
                continue
            conf_path = os.path.join(work, "C/DOS/DOSBOX.CONF")
            if conf:
                with open(conf_path, "w") as f:
                    f.write(conf)
            elif os.path.exists(conf_path):
                os.remove(conf_path)
            rounds = []
            for _ in range(ROUNDS):
                rounds_run += 1
                result = one_round(desktop, work, tmux_conf, rounds_run)
                if result:
                    rounds.append(result)
            headless = [headless_run(work) for _ in range(ROUNDS)]
            if not rounds:
                print(f"| {name} | failed | | | | {statistics.median(headless):.2f} |")
                continue
            med = [statistics.median(column) for column in zip(*rounds)]
            print(f"| {name} | {med[0]:.2f} | {med[1]:.2f} | {med[2] / 1024:.0f} | {med[3]:.1f} | "
                  f"{statistics.median(headless):.2f} |", flush=True)
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
