#!/usr/bin/env bash
# The mark and the prompt as a window draws them: walked up to the pianist
# of the jazz club, he is lit round his outline and "F  TALK" stands over
# him; with the inventory opened there (F would close it) both are gone.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

source "$SRC/tests/run/room_shot.bash"

# shot NAME SCRIPT: the jazz club of seed 1 after the walk of SCRIPT.
shot() {
  rm -rf "$work/data" "$work/config"
  room_save "$work/data" 1 17 10
  mkdir -p "$work/config"
  echo '{}' > "$work/config/settings.json"
  TOLVANE_CONFIG_DIR="$work/config" TOLVANE_STATE_DIR="$work/state" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --continue --data-dir "$work/data" --input-script "$2" \
    --frames 240 --screenshot "$work/$1.png" > "$work/log" 2>&1 || { cat "$work/log"; echo "FAILED: $1: no run"; exit 1; }
}

shot marked "$SRC/tests/run/use_prompt_mark.txt"
{ cat "$SRC/tests/run/use_prompt_mark.txt"; printf '3.4 down I\n3.5 up I\n'; } > "$work/inventory.txt"
shot inventory "$work/inventory.txt"

python3 - "$work" "$SRC/tests/run" <<'CHECK'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png

def mean(name, x0, y0, x1, y1):
    width, height, bpp, rows = read_png(f"{sys.argv[1]}/{name}.png")
    px = [rows[y][x * bpp:x * bpp + 3] for y in range(y0, y1) for x in range(x0, x1)]
    return sum(0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] for p in px) / len(px)

# The pianist, and the strip over his head where the prompt stands.
body = [mean(n, 738, 228, 772, 300) for n in ("marked", "inventory")]
label = [mean(n, 704, 176, 818, 208) for n in ("marked", "inventory")]
print(f"pianist: marked {body[0]:.1f}, unmarked {body[1]:.1f}; prompt strip: {label[0]:.1f}, {label[1]:.1f}")
failed = False
if body[0] < body[1] + 12:
    print("FAILED: the pianist in reach is not marked brighter than without the prompt"); failed = True
if abs(label[0] - label[1]) < 8:
    print("FAILED: no prompt over the pianist in reach, or one left with the inventory open"); failed = True
sys.exit(1 if failed else 0)
CHECK
