#!/usr/bin/env bash
# Shapes that stand still are drawn merged into batches. The picture must be
# the one every shape drawn on its own gives (TOLVANE_UNBATCHED=1): with the
# detective walking off after everything settled, stopped again, and in the
# next room after a door. The start room's furniture is batched and lays its
# contact shadows.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME SCRIPT FRAMES [ENV...]: a screenshot of seed 5 after FRAMES fixed frames.
shot() {
  local name="$1" script="$2" frames="$3"
  shift 3
  rm -rf "$work/data" "$work/config"
  env "$@" TOLVANE_CONFIG_DIR="$work/config" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" "$BIN" --seed 5 --data-dir "$work/data" \
    --input-script "$SRC/tests/run/$script" --frames "$frames" --screenshot "$work/$name.png" > "$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAILED: $name: no run"; exit 1; }
}

for scene in "walking still_walk.txt 78" "stopped still_walk.txt 150" "next_room east_walk.txt 260"; do
  read -r name script frames <<<"$scene"
  shot "$name" "$script" "$frames"
  shot "$name-alone" "$script" "$frames" TOLVANE_UNBATCHED=1
done

rm -rf "$work/data"
TOLVANE_CONFIG_DIR="$work/config" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --seed 5 --data-dir "$work/data" --bench-render=5 > "$work/bench" 2>&1 || { cat "$work/bench"; exit 1; }
grep 'scene "' "$work/bench"
read -r batched batches shadows < <(sed -n 's/.* \([0-9]*\) of them in \([0-9]*\) batches, \([0-9]*\) contact shadows.*/\1 \2 \3/p' "$work/bench")
if [ "${batched:-0}" -lt 100 ] || [ "${batches:-0}" -lt 10 ] || [ "${shadows:-0}" -lt 5 ]; then
  echo "FAILED: the start room's still shapes were not batched, or it lays no contact shadows"
  exit 1
fi

python3 - "$work" "$SRC/tests/run" <<'CHECK'
import sys
sys.path.insert(0, sys.argv[2])
from png_stats import read_png
failed = False
for name in ("walking", "stopped", "next_room"):
    width, height, bpp, a = read_png(f"{sys.argv[1]}/{name}.png")
    _, _, bpp2, b = read_png(f"{sys.argv[1]}/{name}-alone.png")
    # The same shapes merged on the processor land on the same pixels, bar
    # rounding along a few edges. Every other pixel is enough to see a shape.
    differ = sum(1 for y in range(0, height, 2) if a[y] != b[y] for x in range(0, width, 2)
                 if max(abs(a[y][x * bpp + k] - b[y][x * bpp2 + k]) for k in range(3)) > 2)
    share = 400.0 * differ / (width * height)
    print(f"{name}: {share:.3f} % of the pixels differ")
    if share > 0.1:
        print(f"FAILED: {name}: the batched picture is not the picture of the shapes drawn alone")
        failed = True
sys.exit(1 if failed else 0)
CHECK
