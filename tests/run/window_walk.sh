#!/usr/bin/env bash
# Plays in a real window under Xvfb: walks the detective east through the
# start room's door, and checks the picture (the HUD over the room) and the
# save that closing the window writes.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --seed 5 --data-dir "$work/data" --input-script "$SRC/tests/run/east_walk.txt" \
  --frames 600 --screenshot "$work/shot.png" > "$work/run.log" 2>&1 || {
    cat "$work/run.log"; echo "the game did not run"; exit 1; }

test -s "$work/shot.png" || { echo "no screenshot"; exit 1; }
python3 "$SRC/tests/run/png_stats.py" "$work/shot.png" || { echo "the screenshot is blank"; exit 1; }
# The HUD is drawn over the room: the red heart of full health in the top left corner.
python3 - "$work/shot.png" "$SRC/tests/run" <<'HEART'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png
width, height, bpp, rows = read_png(sys.argv[1])
red = sum(1 for y in range(40, 90) for x in range(40, 95)
          if rows[y][x * bpp] > 140 and rows[y][x * bpp + 1] < 70 and rows[y][x * bpp + 2] < 70)
print("red pixels of the heart:", red)
if red < 300:
    sys.exit("no heart in the top left corner")
HEART

"$BIN" save show "$work/data/SaveFile.xml" > "$work/save.json"
python3 - "$work/save.json" <<'CHECK'
import json, sys
save = json.load(open(sys.argv[1]))
start = [15, 11]
print("cell", save["currRoom"], "player", save["playerPos"])
if save["currRoom"] == start:
    sys.exit("the detective never left the start room")
if save["randomSeed"] != 5:
    sys.exit("the map seed was not kept")
CHECK
echo "walked out of the start room"
