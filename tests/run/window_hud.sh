#!/usr/bin/env bash
# Plays a few frames in a real window under Xvfb and checks that the HUD is
# drawn over the room: the red heart of full health in the top left corner.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --seed 5 --data-dir "$work/data" --frames 30 --screenshot "$work/shot.png" > "$work/run.log" 2>&1 || {
    cat "$work/run.log"; echo "the game did not run"; exit 1; }

python3 - "$work/shot.png" "$SRC/tests/run" <<'CHECK'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png
width, height, bpp, rows = read_png(sys.argv[1])
# The heart sits in the circle 24..108 px from the left, 20..104 px from the top (at 1280 x 720).
red = 0
for y in range(40, 90):
    for x in range(40, 95):
        r, g, b = rows[y][x * bpp:x * bpp + 3]
        if r > 140 and g < 70 and b < 70:
            red += 1
print("red pixels of the heart:", red)
if red < 300:
    sys.exit("no heart in the top left corner")
CHECK
echo "the HUD shows full health"
