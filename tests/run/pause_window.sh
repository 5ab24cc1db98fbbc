#!/usr/bin/env bash
# Pauses in a real window under Xvfb with P: the panel is drawn over the
# darkened game, game time stands while frames go on, and the window closed
# on the panel still saves.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '0.5 down P\n0.55 up P\n' > "$work/script.txt"
LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --seed 5 --data-dir "$work/data" --input-script "$work/script.txt" --trace "$work/trace.jsonl" \
  --frames 150 --screenshot "$work/shot.png" > "$work/run.log" 2>&1 || {
    cat "$work/run.log"; echo "the game did not run"; exit 1; }

python3 - "$work/trace.jsonl" <<'TRACE'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
pauses = [e for e in events if e["event"] == "screen" and e["name"] == "pause"]
if len(pauses) != 1:
    sys.exit("expected one pause panel, the trace has %d" % len(pauses))
if not pauses[0]["text"].startswith("PAUSED\nRESUME"):
    sys.exit("the panel shows: %r" % pauses[0]["text"])
saves = [e for e in events if e["event"] == "save"]
if len(saves) != 1 or saves[0]["frame"] < 140 or not saves[0]["ok"]:
    sys.exit("closing the window on the panel must save once: %r" % saves)
# Game time stood from the pause to the close, 100 frames later.
if abs(saves[0]["t"] - pauses[0]["t"]) > 0.05:
    sys.exit("game time went on under the panel: %.3f s to %.3f s" % (pauses[0]["t"], saves[0]["t"]))
print("paused at %.3f s (frame %d); saved at %.3f s (frame %d)"
      % (pauses[0]["t"], pauses[0]["frame"], saves[0]["t"], saves[0]["frame"]))
TRACE

python3 - "$work/shot.png" "$SRC/tests/run" <<'PICTURE'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png
width, height, bpp, rows = read_png(sys.argv[1])
def count(x0, x1, y0, y1, test):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x * bpp:x * bpp + 3]))
# The heart of the HUD shows dimmed through the fade: no bright red.
red = count(40, 95, 40, 90, lambda p: p[0] > 140 and p[1] < 70 and p[2] < 70)
# The brass of the title "PAUSED" in the middle of the screen.
brass = count(540, 740, 180, 230, lambda p: p[0] > 200 and p[1] > 160 and p[2] < 150)
print("bright red of the heart:", red, "brass of the title:", brass)
if red > 50:
    sys.exit("the game is not darkened under the panel")
if brass < 300:
    sys.exit("no panel title in the middle of the screen")
PICTURE
echo "paused in a window"
