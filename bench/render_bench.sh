#!/usr/bin/env bash
# Frames per second in a window under Xvfb (LP_NUM_THREADS=2): the busiest
# room of the map beside an empty scene, in the same run, then the rooms where
# the prompt, the rim, a fade, a glint and a gunfight are drawn.
# Usage: bench/render_bench.sh [path/to/tolvane] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/app/tolvane}"
SEED="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The room with the most drawn shapes among those this seed's map places.
"$BIN" map show --seed "$SEED" 2>/dev/null > "$work/map.txt"
read -r COL ROW NAME SHAPES < <(python3 - "$work/map.txt" assets/rooms <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
rooms = lines[lines.index("rooms") + 1:lines.index("rooms") + 21]
def shapes(node):
    n = sum(1 for c in node.get("components", []) if c.get("kind") == "MeshRenderer")
    return n + sum(shapes(ch) for ch in node.get("children", []))
best = None
for row, line in enumerate(rooms):
    for col, name in enumerate(line.split(",")):
        if name == "-":
            continue
        count = shapes(json.load(open(f"{sys.argv[2]}/{name}.json")))
        if best is None or count > best[3]:
            best = (col, row, name, count)
print(*best)
PY
)
echo "busiest room on seed $SEED: $NAME at ($COL, $ROW), $SHAPES shapes"

source tests/run/room_shot.bash

# bench NAME COL ROW [SCRIPT FRAMES]: the room at (COL, ROW) of this seed's map,
# continued from a save; with SCRIPT, walked that way for FRAMES frames first.
bench() {
  local name="$1" dir="$work/$1"
  room_save "$dir/data" "$SEED" "$2" "$3"
  local walk=()
  [ $# -lt 5 ] || walk=(--input-script "tests/run/$4" --frames "$5")
  echo "$name:"
  LP_NUM_THREADS=2 ALSOFT_DRIVERS=null TOLVANE_STATE_DIR="$dir/state" xvfb-run -a -s "-screen 0 1280x720x24" \
    "$BIN" --continue --data-dir "$dir/data" "${walk[@]}" --bench-render=300 2>/dev/null | grep -v '^\[' || true
}

bench "the busiest room" "$COL" "$ROW"
# What is drawn only now and then, each where it shows: the prompt and the rim
# on a character in reach, scenery faded over the detective, an item's glint,
# and gunmen dressed as foes firing at him (flash, bullet, spark).
bench "the jazz club, up to the pianist (prompt and rim)" 17 10 use_prompt_mark.txt 240
bench "the town square, behind the lamp post (fade)" 14 10 behind_lamp_post.txt 330
bench "the pawn shop (the revolver's glint)" 16 11
[ "$SEED" != 5 ] || bench "the gambling den (two gunmen)" 19 11
