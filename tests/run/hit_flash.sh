#!/usr/bin/env bash
# A hit as the window draws it (seed 1, the fight's script: the first bullet
# lands at frame 1702): the frame after it has red edges that the frame
# before it lacks, and its view is shaken unless the setting is off, while
# the middle of the room keeps its colours.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME FRAMES SETTINGS: the window's last frame, small to keep the software renderer quick.
shot() {
  mkdir -p "$work/$1/config"
  printf '%s\n' "$3" > "$work/$1/config/settings.json"
  TOLVANE_CONFIG_DIR="$work/$1/config" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --seed 1 --resolution 320x180 --data-dir "$work/$1/data" \
    --input-script "$SRC/tests/run/gun_fight_death.txt" --frames "$2" --trace "$work/$1/trace.jsonl" \
    --screenshot "$work/$1.png" > "$work/$1/log" 2>&1 || { cat "$work/$1/log"; echo "FAILED: $1: no run"; exit 1; }
}

shot before 1700 '{}'
shot hit 1703 '{}'
shot still 1703 '{"screenshake": 0}'
grep -q '"frame":1702,"event":"hit"' "$work/hit/trace.jsonl" || { echo "FAILED: the script's bullet no longer lands at frame 1702"; exit 1; }

python3 - "$work" "$SRC/tests/run" <<'CHECK'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png

def picture(name):
    width, height, bpp, rows = read_png(f"{sys.argv[1]}/{name}.png")
    return width, height, lambda x, y: rows[y][x * bpp:x * bpp + 3]

def redness(name, part):
    # Red over the other two: in the screen's border band where the room is
    # drawn ("walls"), where only the bare background shows ("bare"), or in
    # the middle. What is background is read from the frame before the hit.
    width, height, at = picture(name)
    _, _, before = picture("before")
    bare = before(1, 1)
    total, n = 0, 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            border = min(x, width - 1 - x) < width * 0.12 or min(y, height - 1 - y) < height * 0.12
            middle = abs(x - width / 2) < width * 0.2 and abs(y - height / 2) < height * 0.2
            background = sum(abs(p - q) for p, q in zip(before(x, y), bare)) < 12
            if middle if part == "middle" else border and (part == "bare") == background:
                r, g, b = at(x, y)
                total += r - (g + b) / 2
                n += 1
    return total / n

def differing(a, b):
    width, height, pa = picture(a)
    _, _, pb = picture(b)
    d, n = 0, 0
    for y in range(height // 4, height * 3 // 4):
        for x in range(width // 4, width * 3 // 4):
            d += sum(abs(p - q) for p, q in zip(pa(x, y), pb(x, y))) > 40
            n += 1
    return d / n

failed = False
seen = {(name, part): redness(name, part) for name in ("before", "hit", "still") for part in ("walls", "bare", "middle")}
shaken = differing("hit", "still")
for part in ("walls", "bare", "middle"):
    print(f"{part}: {seen['before', part]:.1f} -> {seen['hit', part]:.1f} ({seen['still', part]:.1f} without the shake)")
print(f"shaken: {shaken:.1%} of the middle")
for name in ("hit", "still"):
    for part in ("walls", "bare"):
        if seen[name, part] < seen["before", part] + 20:
            print(f"FAILED: {name}: the {part} at the edges do not flash red")
            failed = True
    if abs(seen[name, "middle"] - seen["before", "middle"]) > 8:
        print(f"FAILED: {name}: the flash reaches the middle of the room")
        failed = True
if shaken < 0.02:
    print("FAILED: the view does not shake")
    failed = True
sys.exit(1 if failed else 0)
CHECK
echo "the hit flashed the edges and shook the view"
