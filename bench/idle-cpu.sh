#!/usr/bin/env bash
# What a still screen costs: the home screen in a window (under a private Xvfb with Mesa's
# software renderer unless DISPLAY is set), left alone; after a few seconds for the sign-in and
# the banner, the CPU time of the whole process (user + system, every thread, from /proc) over
# 10 s. Usage: bench/idle-cpu.sh [topple] [game options...], e.g. bench/idle-cpu.sh build/ci/topple
# --fps 0. IDLE_CPUS=0,1 pins the game to those cores (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
topple=${1:-build/ci/topple}
shift || true
settle=${IDLE_SETTLE:-4}
span=10
. scripts/lib/display.sh
start_display
data=$(mktemp -d)
trap 'stop_display; rm -rf "$data"' EXIT
pin=()
[ -n "${IDLE_CPUS:-}" ] && pin=(taskset -c "$IDLE_CPUS")
"${pin[@]}" "$topple" --scene HomeSene --data-dir "$data" --seconds $((settle + span + 2)) "$@" >/dev/null 2>&1 &
pid=$!
ticks() {  # user + system clock ticks of the process, all its threads
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { echo "idle-cpu: $topple ended early" >&2; exit 1; }
before=$(ticks)
t0=$(date +%s.%N)
sleep "$span"
after=$(ticks)
t1=$(date +%s.%N)
wait "$pid" || true
python3 - "$before" "$after" "$t0" "$t1" "$(getconf CLK_TCK)" <<'PY'
import sys
before, after, t0, t1, hz = (float(a) for a in sys.argv[1:])
cpu = (after - before) / hz
wall = t1 - t0
print(f"idle home screen in a window: {cpu:.2f} s of CPU in {wall:.1f} s ({100 * cpu / wall:.1f} % of one core)")
PY
