#!/usr/bin/env bash
# The rooms as a window draws them: the start room and the darkest furnished
# room (the jazz club) are neither black nor washed out at the default
# brightness, and the brightness setting lifts the picture's dark tones
# without touching the HUD.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$SRC/tests/run/room_shot.bash"

failed=0
# shot NAME COL ROW SETTINGS: a screenshot of the room at (COL, ROW) on seed 5.
shot() {
  room_shot "$BIN" "$work" 5 "$2" "$3" "$work/$1.png" "$4" || { cat "$work/log"; echo "FAILED: $1: no run"; failed=1; }
}

shot office 15 11 '{}'
shot jazz 17 10 '{}'
shot jazz_bright 17 10 '{"brightness": 1.6}'
shot jazz_dim 17 10 '{"brightness": 0.6}'
[ "$failed" = 0 ] || exit 1

python3 - "$work" "$SRC/tests/run" <<'CHECK'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png

def stats(name):
    width, height, bpp, rows = read_png(f"{sys.argv[1]}/{name}.png")
    total, bright = 0, 0
    # The room's middle, clear of the HUD.
    for y in range(200, 600, 2):
        for x in range(300, 1000, 2):
            p = rows[y][x * bpp:x * bpp + 3]
            l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]
            total += 1
            bright += l > 245
    mean = sum(0.3 * rows[y][x * bpp] + 0.59 * rows[y][x * bpp + 1] + 0.11 * rows[y][x * bpp + 2]
               for y in range(200, 600, 2) for x in range(300, 1000, 2)) / total
    # The heart of full health in the top left corner, drawn over the room.
    heart = sum(rows[y][x * bpp] for y in range(50, 80) for x in range(50, 85)) / (30 * 35)
    return mean, bright / total, heart

failed = False
seen = {name: stats(name) for name in ("office", "jazz", "jazz_bright", "jazz_dim")}
for name, (mean, clipped, heart) in seen.items():
    print(f"{name}: mean {mean:.1f}, {clipped:.1%} clipped, heart red {heart:.0f}")
for name in ("office", "jazz"):
    mean, clipped, _ = seen[name]
    if not 45 <= mean <= 170:
        print(f"FAILED: {name}: a mean of {mean:.1f} is {'too dark' if mean < 45 else 'washed out'}")
        failed = True
    if clipped > 0.05:
        print(f"FAILED: {name}: {clipped:.1%} of the room is white")
        failed = True
dim, default, bright = seen["jazz_dim"][0], seen["jazz"][0], seen["jazz_bright"][0]
if not dim + 5 < default < bright - 5:
    print(f"FAILED: the brightness does not order the picture: {dim:.1f}, {default:.1f}, {bright:.1f}")
    failed = True
if abs(seen["jazz_bright"][2] - seen["jazz"][2]) > 3:
    print("FAILED: the brightness changed the HUD")
    failed = True
sys.exit(1 if failed else 0)
CHECK
