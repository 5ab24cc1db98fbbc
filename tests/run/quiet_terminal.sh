#!/usr/bin/env bash
# The terminal of a run shows only real problems: in a window through ALSA,
# which on a machine without a sound card is the one "no sound device" line
# (and nothing where there is a card). With --verbose it shows every line.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TOLVANE_STATE_DIR="$work/state"
printf '0.3 down Escape\n0.4 up Escape\n' > "$work/save.txt"

LP_NUM_THREADS=2 ALSOFT_DRIVERS=alsa xvfb-run -a -s "-screen 0 640x360x24" \
  "$BIN" --seed 5 --data-dir "$work/data" --input-script "$work/save.txt" --frames 60 \
  --resolution 640x360 --trace "$work/trace.jsonl" > "$work/window.txt" 2>&1 || {
    cat "$work/window.txt"; echo "the game did not run"; exit 1; }
if grep -v -x -F "[log] No sound device: playing without sound" "$work/window.txt"; then
  echo "the terminal showed more than problems"; exit 1
fi
grep -q '"event":"save","ok":true' "$work/trace.jsonl" || { echo "the windowed run traced no save"; exit 1; }

"$BIN" --headless --seed 5 --data-dir "$work/data" --input-script "$work/save.txt" --frames 60 \
  --verbose > "$work/verbose.txt" 2>&1
grep -q -x -F "[error] Start writing save file" "$work/verbose.txt" || {
  cat "$work/verbose.txt"; echo "--verbose did not show the log"; exit 1; }
echo "quiet, and verbose when asked"
