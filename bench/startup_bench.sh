#!/usr/bin/env bash
# Start-up to the first frame and peak memory, headless and in a window
# under Xvfb (LP_NUM_THREADS=2), each the median of three runs beside its
# target. A run starts a new game on the seed's map with empty save,
# settings and log folders and plays a few seconds of it. Start-up counts
# from the launch (the shell notes the time just before it starts the
# program) to the `startup` line the run traces once its first frame is
# shown; peak memory is the run's largest resident size.
# Usage: bench/startup_bench.sh [path/to/tolvane] [seed] [frames]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build/app/tolvane}")"
SEED="${2:-5}"
FRAMES="${3:-120}"
RUNS=3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Launches the program in folder $1 with the options that follow; the
# launch time, trace and peak memory land in that folder.
cat > "$work/launch.sh" <<'SH'
dir="$1"; shift
mkdir -p "$dir"
date +%s.%N > "$dir/launched"
exec /usr/bin/time -o "$dir/rss" -f %M env TOLVANE_CONFIG_DIR="$dir/config" TOLVANE_STATE_DIR="$dir/state" \
  "$@" --data-dir "$dir/data" --trace "$dir/trace.jsonl" --trace-startup
SH

fail() { cat "$work/$1/out.log" 2>/dev/null; echo "startup bench: the $1 run failed" >&2; exit 1; }
for i in $(seq 1 $RUNS); do
  mkdir -p "$work/headless-$i"
  bash "$work/launch.sh" "$work/headless-$i" "$BIN" --headless --seed "$SEED" --frames "$FRAMES" \
    > "$work/headless-$i/out.log" 2>&1 || fail "headless-$i"
done
for i in $(seq 1 $RUNS); do
  mkdir -p "$work/window-$i"
  LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
    bash "$work/launch.sh" "$work/window-$i" "$BIN" --resolution 1280x720 --seed "$SEED" --frames "$FRAMES" \
    > "$work/window-$i/out.log" 2>&1 || fail "window-$i"
done

python3 - "$work" "$RUNS" "$SEED" "$FRAMES" <<'PY'
import json, statistics, sys
work, runs, seed, frames = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

def figures(kind):
    total, before, rss = [], [], []
    for i in range(1, runs + 1):
        d = f"{work}/{kind}-{i}"
        launched = float(open(f"{d}/launched").read())
        events = [json.loads(l) for l in open(f"{d}/trace.jsonl")]
        start = next(e for e in events if e["event"] == "startup")
        total.append(start["unix"] - launched)
        before.append(start["unix"] - launched - start["seconds"])
        rss.append(int(open(f"{d}/rss").read().split()[-1]) * 1024 / 1e6)  # KiB to MB
    return statistics.median(total), statistics.median(before), statistics.median(rss)

print(f"startup bench, seed {seed}, {frames} frames a run, 1280 x 720 in the window (median of {runs} runs each)")
for kind, label, target_s, target_mb in (("headless", "headless", 0.1, 30), ("window", "in a window", 0.5, 200)):
    total, before, rss = figures(kind)
    print(f"  start-up to the first frame, {label}: {total:.3f} s (target at most {target_s} s;"
          f" {before:.3f} s of it before the program's own code runs)")
    print(f"  peak memory, {label}: {rss:.1f} MB (target at most {target_mb} MB)")
PY
