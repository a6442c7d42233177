#!/usr/bin/env bash
# CPU used by the menu program while it sits idle in its main loop, measured from outside:
# the process's user + system time over a period (default 60 s) as a share of one core.
# Usage: bench/idle_cpu.sh [build-folder] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
work=$(mktemp -d)
trap 'tmux -S "$work/sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/C/UM"
printf 'C:\\UM\r\n\r\n' > "$work/C/QUORRAX.CFG"
for i in $(seq 1 60); do printf 'ENTRY %02d,CD \\,X\r\n' "$i"; done > "$work/C/UM/MENU.DAT"
printf 'set -g default-terminal tmux-256color\nset -g escape-time 0\n' > "$work/tmux.conf"
tmux -S "$work/sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$work/C" \
  "env QUORRA_DRIVE_C=$work/C LANG=C.UTF-8 $build/quorrax"
sleep 3  # start-up, with the buttons drawn one by one
pid=$(pgrep -n -f "$build/quorrax")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
  'BEGIN { used = (a - b) / hz; printf "idle CPU over %d s: %.3f s of CPU = %.3f%% of one core\n", s, used, 100 * used / s }'
