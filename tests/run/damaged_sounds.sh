#!/usr/bin/env bash
# A sound file that is missing or damaged is one line on the terminal naming
# it, and the game plays on, headless and in a window (where the device
# backend gets the silent stand-in). The shipped files give no line at all.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TOLVANE_STATE_DIR="$work/state"
cp -r "$SRC/assets" "$work/assets"
rm "$work/assets/sounds/shot.wav"
head -c 40 "$SRC/assets/sounds/street_ambience.wav" > "$work/assets/sounds/street_ambience.wav"
printf '0.5 down D\n1.5 up D\n2 down Space\n2.1 up Space\n' > "$work/walk.txt"

"$BIN" --headless --seed 5 --data-dir "$work/clean" --input-script "$work/walk.txt" --frames 180 \
  > "$work/clean.txt" 2>&1 || { cat "$work/clean.txt"; echo "the game did not run"; exit 1; }
if grep -q 'cannot be read' "$work/clean.txt"; then cat "$work/clean.txt"; echo "a shipped sound did not read"; exit 1; fi

check() {  # the run's terminal output
  [ "$(grep -c 'cannot be read' "$1")" -eq 2 ] || { cat "$1"; echo "not one line per bad sound"; exit 1; }
  grep -q "Sound \"shot\" cannot be read from $work/assets/sounds/shot.wav" "$1" || { cat "$1"; echo "no line for the missing shot"; exit 1; }
  grep -q "Sound \"street_ambience\" cannot be read from" "$1" || { cat "$1"; echo "no line for the cut ambience"; exit 1; }
}
TOLVANE_ASSETS_DIR="$work/assets" "$BIN" --headless --seed 5 --data-dir "$work/headless" \
  --input-script "$work/walk.txt" --frames 180 --trace "$work/headless.jsonl" > "$work/headless.txt" 2>&1 || {
    cat "$work/headless.txt"; echo "the game stopped on a bad sound file"; exit 1; }
check "$work/headless.txt"
grep -q '"event":"start"' "$work/headless.jsonl" || { echo "the game did not start"; exit 1; }

TOLVANE_ASSETS_DIR="$work/assets" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 640x360x24" \
  "$BIN" --seed 5 --data-dir "$work/window" --input-script "$work/walk.txt" --frames 180 --resolution 640x360 \
  > "$work/window.txt" 2>&1 || { cat "$work/window.txt"; echo "the window stopped on a bad sound file"; exit 1; }
check "$work/window.txt"
echo "a bad sound file is one line, and the game plays on"
