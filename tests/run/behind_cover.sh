#!/usr/bin/env bash
# Where scenery stands between the camera and the detective (seed 1: the town
# square's lamp post, the diner's lampshade, the speakeasy cellar's
# partition), the window still shows him: his coat's colour is found around
# the place his save puts him, projected through the game's camera.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$SRC/tests/run/room_shot.bash"

failed=0
# walk NAME COL ROW SCRIPT: seed 1's room at (COL, ROW), the script played,
# a screenshot of the last frame and the detective's place from the save.
walk() {
  local dir="$work/$1"
  mkdir -p "$dir/config"
  echo '{}' > "$dir/config/settings.json"
  room_save "$dir/data" 1 "$2" "$3"
  TOLVANE_CONFIG_DIR="$dir/config" TOLVANE_STATE_DIR="$dir/state" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --continue --data-dir "$dir/data" \
    --input-script "$SRC/tests/run/$4" --frames 330 --screenshot "$work/$1.png" > "$dir/log" 2>&1 ||
    { cat "$dir/log"; echo "FAILED: $1: no run"; failed=1; return; }
  "$BIN" save show "$dir/data/SaveFile.xml" > "$work/$1.json"
}

walk lamp_post 14 10 behind_lamp_post.txt
walk lampshade 14 3 under_lampshade.txt
walk partition 8 10 behind_partition.txt
[ "$failed" = 0 ] || exit 1

python3 - "$work" "$SRC/tests/run" <<'CHECK'
import json, math, sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png

# The game scene's camera (content/scene_tolvane.h) and its vertical field of view.
CAMERA, AIM, FOV = (0.0, 10.5, -8.2), (0.0, 0.0, 0.9), 50.0

def sub(a, b): return tuple(x - y for x, y in zip(a, b))
def dot(a, b): return sum(x * y for x, y in zip(a, b))
def unit(a): return tuple(x / math.sqrt(dot(a, a)) for x in a)
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

FORWARD = unit(sub(AIM, CAMERA))
RIGHT = unit(cross((0.0, 1.0, 0.0), FORWARD))
UP = cross(FORWARD, RIGHT)

def project(p, width=1280, height=720):
    d = sub(p, CAMERA)
    scale = (height / 2) / math.tan(math.radians(FOV / 2)) / dot(d, FORWARD)
    return width / 2 + dot(d, RIGHT) * scale, height / 2 - dot(d, UP) * scale

def coat(r, g, b):
    # The tan of his coat, from lamp-lit to dim: warm, and neither the grey
    # stone, the red brick and tiles nor the white of a lit wall.
    return r >= 85 and 0.7 * r <= g <= r and b <= min(g, 0.85 * r) and r - b >= 25

# (room, where the walk must end: the cell, the spot it was laid out for)
walks = {
    "lamp_post": ([14, 10], (1.68, 0.58)),
    "lampshade": ([14, 3], (-2.62, -1.62)),
    "partition": ([9, 10], (-2.73, -1.80)),
}
failed = False
for name, (cell, spot) in walks.items():
    save = json.load(open(f"{sys.argv[1]}/{name}.json"))
    at = save["playerPos"]
    x, z = at["x"], at["z"]
    if save["currRoom"] != cell or math.hypot(x - spot[0], z - spot[1]) > 0.3:
        print(f"FAILED: {name}: the walk ended in {save['currRoom']} at ({x:.2f}, {z:.2f}), not behind the cover")
        failed = True
        continue
    width, height, bpp, rows = read_png(f"{sys.argv[1]}/{name}.png")
    # His coat, from the hip to the collar, a strip down his middle.
    (cx, top), (_, bottom) = project((x, 1.25, z)), project((x, 0.5, z))
    seen = [coat(*rows[y][xx * bpp:xx * bpp + 3])
            for y in range(int(top), int(bottom) + 1) for xx in range(int(cx) - 12, int(cx) + 13)]
    share = sum(seen) / len(seen)
    print(f"{name}: the detective at ({x:.2f}, {z:.2f}), pixel ({cx:.0f}, {top:.0f}..{bottom:.0f}): {share:.0%} his coat")
    if share < 0.45:
        print(f"FAILED: {name}: the cover hides the detective")
        failed = True
sys.exit(1 if failed else 0)
CHECK
