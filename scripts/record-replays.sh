#!/usr/bin/env bash
# Records the replays the tests keep (tests/replays/): each an input script
# played by `tolvane solve` and the trace it must produce. Run it after a
# change that is meant to alter what a player sees on those runs, and commit
# what it writes. Usage: bash scripts/record-replays.sh [path/to/tolvane]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/app/tolvane}"
out=tests/replays
# name, what is played, seed
runs=(
  "case_seed2 case 2"
  "case_seed7 case 7"
  "menu_continue_seed12 menu 12"
  "twin_shot_seed3 twin 3"
  "guard_death_seed1 guard 1"
)
for run in "${runs[@]}"; do
  read -r name play seed <<< "$run"
  "$BIN" solve --seed "$seed" --play "$play" --record "$out/$name.txt" --trace "$out/$name.jsonl" > /dev/null || {
    echo "record-replays: $name (seed $seed, $play) did not reach its end"; exit 1; }
  echo "recorded $out/$name.txt and $out/$name.jsonl"
done
