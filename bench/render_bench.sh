#!/usr/bin/env bash
# Frames per second in a window under Xvfb (LP_NUM_THREADS=2): the busiest
# room of the map beside an empty scene, in the same run.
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

# A save that continues in that room.
source tests/run/room_shot.bash
room_save "$work/data" "$SEED" "$COL" "$ROW"

LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --continue --data-dir "$work/data" --bench-render=300 2>/dev/null | grep -v '^\[' || true
