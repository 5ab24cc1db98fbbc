#!/usr/bin/env bash
# The mean brightness (0-255) of a screenshot of every room the seed's map
# places, in a window under Xvfb (LP_NUM_THREADS=2) at default settings, with
# the darkest room of each kind beside the target.
# Usage: bench/brightness_bench.sh [path/to/tolvane] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build/app/tolvane}")"
SEED="${2:-5}"
TARGET=45
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each room set once, at the first cell the map places it in, with its kind.
"$BIN" map show --seed "$SEED" 2>/dev/null > "$work/map.txt"
python3 - "$work/map.txt" assets/rooms/lists.json > "$work/rooms.txt" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
lists = json.load(open(sys.argv[2]))
kinds = {"EmptyDekosets": "empty", "EnemyDekosets": "opponents", "SpecialDekosets": "special",
         "NPCDekosets": "people", "SpezailRooms": "street"}
kind_of = {name: kinds[key] for key, names in lists.items() if key in kinds for name in names}
rows = lines[lines.index("rooms") + 1:lines.index("rooms") + 21]
seen = set()
for row, line in enumerate(rows):
    for col, name in enumerate(line.split(",")):
        if name != "-" and name not in seen:
            seen.add(name)
            print(col, row, name, kind_of.get(name, "other"))
PY

source tests/run/room_shot.bash
echo "brightness bench: seed $SEED, $(wc -l < "$work/rooms.txt") rooms, 1280x720, default settings"
while read -r col row name kind; do
  room_shot "$BIN" "$work" "$SEED" "$col" "$row" "$work/shot.png" ||
    { cat "$work/log"; echo "brightness bench: $name did not run" >&2; exit 1; }
  mean=$(python3 tests/run/png_stats.py "$work/shot.png" | sed 's/.*mean //')
  echo "$kind $name $mean" >> "$work/means.txt"
done < "$work/rooms.txt"

python3 - "$work/means.txt" "$TARGET" <<'PY'
import sys
rows = [line.split() for line in open(sys.argv[1])]
target = float(sys.argv[2])
for kind in sorted({k for k, _, _ in rows}):
    rooms = sorted(((float(m), n) for k, n, m in rows if k == kind))
    darkest, name = rooms[0]
    print(f"  {kind}: {len(rooms)} rooms, darkest {name} {darkest:.1f}, brightest {rooms[-1][1]} {rooms[-1][0]:.1f}, "
          f"target >= {target:.0f}: {'met' if darkest >= target else 'NOT MET'}")
PY
