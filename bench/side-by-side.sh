#!/usr/bin/env bash
# Two builds' benchmarks on the same cores in one run, alternating: each round runs the base
# build's topple_bench and then this one's (the order turning each round), so a busy machine
# slows both alike; then the median over the rounds of every counter, side by side. The program
# benchmarks (BM_ColdStart*, BM_PeakMemory*) alternate inside one run of this build's bench,
# with TOPPLE_BENCH_BASE set to the topple beside the base bench.
# Usage: bench/side-by-side.sh BASE_BUILD_DIR NEW_BUILD_DIR FILTER [ROUNDS]
#   e.g. CPUS=2,3 bench/side-by-side.sh /tmp/base/build/release build/release 'BM_StageListBuild' 5
# CPUS (default 0,1) pins both; LP_NUM_THREADS follows the number of cores given. A private Xvfb
# of 1920x1080 is started unless DISPLAY is set. A release build's topple needs its assets named:
# BASE_ASSETS and NEW_ASSETS (default: the assets folder beside each build's source tree).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 3 ] || { sed -n 2,12p "$0" >&2; exit 2; }
base=$1 new=$2 filter=$3 rounds=${4:-3}
cpus=${CPUS:-0,1}
cores=$(python3 -c "import sys; print(sum(len(range(int(a), int(b) + 1)) if '-' in p else 1 for p in sys.argv[1].split(',') for a, b in [p.split('-') if '-' in p else (p, p)]))" "$cpus")
source_of() { (cd "$1" && git rev-parse --show-toplevel 2>/dev/null) || echo .; }
base_assets=${BASE_ASSETS:-$(source_of "$base")/assets}
new_assets=${NEW_ASSETS:-$(source_of "$new")/assets}
XVFB_SCREEN=${XVFB_SCREEN:-1920x1080x24}
export XVFB_SCREEN
. scripts/lib/display.sh
start_display
out=$(mktemp -d)
trap 'stop_display; rm -rf "$out"' EXIT
export LP_NUM_THREADS=$cores
echo "cores $cpus ($cores rasteriser threads), load average $(cut -d' ' -f1-3 /proc/loadavg)"
run() {  # build-dir assets name round
  TOPPLE_ASSETS=$2 TOPPLE_BENCH_BASE="$base/topple" TOPPLE_BENCH_BASE_ASSETS="$base_assets" \
    taskset -c "$cpus" "$1/topple_bench" --benchmark_filter="$filter" \
    --benchmark_out="$out/$3-$4.json" --benchmark_out_format=json >/dev/null 2>&1 || true
}
for r in $(seq "$rounds"); do
  if [ $((r % 2)) -eq 1 ]; then
    run "$base" "$base_assets" base "$r"; run "$new" "$new_assets" new "$r"
  else
    run "$new" "$new_assets" new "$r"; run "$base" "$base_assets" base "$r"
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" <<'PY'
import glob, json, os, statistics, sys
runs = {}
for f in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    build = os.path.basename(f).split("-")[0]
    try:
        data = json.load(open(f))
    except ValueError:
        continue
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            print(f"{build} {b['name']}: {b.get('error_message')}")
            continue
        skip = {"name", "run_name", "run_type", "family_index", "per_family_instance_index", "repetitions",
                "repetition_index", "threads", "iterations", "time_unit", "real_time", "cpu_time"}
        for k, v in b.items():
            if k in skip or not isinstance(v, (int, float)):
                continue
            # The program benchmarks carry the base build's figures themselves.
            who = "base" if k.startswith("base_") else build
            name = k[5:] if k.startswith("base_") else k
            runs.setdefault((b["name"], name), {}).setdefault(who, []).append(v)
print(f"{'benchmark':34} {'counter':16} {'base':>10} {'new':>10}   (median of rounds; each round's values)")
for (bench, counter), by in sorted(runs.items()):
    cell = lambda w: f"{statistics.median(by[w]):10.3f}" if w in by else f"{'-':>10}"
    each = "  ".join(f"{w}: " + " ".join(f"{v:.2f}" for v in by[w]) for w in ("base", "new") if w in by)
    print(f"{bench:34} {counter:16} {cell('base')} {cell('new')}   {each}")
PY
