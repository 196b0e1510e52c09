#!/usr/bin/env bash
# The whole 400-stage bot on two cores (taskset -c 0,1, two jobs): wall seconds, stages won, and
# the game seconds played per real second of one core. Usage: bench/bot-two-cores.sh [topple]
# BOT_CPUS=13,14 picks the two cores. On a shared virtual machine two pairs can differ by a fifth
# with the same binary (13,14 ran 89-101 s where 5,6 ran 82-84 s), so compare builds on one pair,
# alternating.
set -euo pipefail
topple=${1:-build/ci/topple}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
start=$(date +%s.%N)
taskset -c "${BOT_CPUS:-0,1}" "$topple" bot --stages 0-399 --json --jobs 2 >"$out"
end=$(date +%s.%N)
python3 - "$out" "$start" "$end" <<'PY'
import json, sys
stages = json.load(open(sys.argv[1]))["stages"]
wall = float(sys.argv[3]) - float(sys.argv[2])
game = sum(s["gameSeconds"] for s in stages)
print(f"bot 400 stages on 2 cores: {wall:.1f} s, won {sum(s['won'] for s in stages)} of {len(stages)}, "
      f"shots {sum(s['shots'] for s in stages)}, stars {sum(s['stars'] for s in stages)}, "
      f"{game / (wall * 2):.1f} game s per real s per core")
PY
