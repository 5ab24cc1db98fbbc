#!/usr/bin/env bash
# A headless run that walks from the office into the pawn shop next door and
# picks up the revolver on its display case: the trace shows the pick-up in that
# cell, and the save made on leaving records the gun's room as taken.
set -euo pipefail
BIN="$1"
SRC="$2"
source "$SRC/tests/run/headless_run.bash"

headless_run 1 "$SRC/tests/run/pawn_shop_gun.txt" 450
"$BIN" save show "$work/data/SaveFile.xml" > "$work/save.json"

python3 - "$work/trace.jsonl" "$work/save.json" <<'CHECK'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
rooms = [e for e in events if e["event"] == "room"]
picks = [e for e in events if e["event"] == "pickup"]
if [r["set"] for r in rooms] != ["detective_office", "pawn_shop"]:
    sys.exit("rooms: %s" % [r["set"] for r in rooms])
if len(picks) != 1 or picks[0]["item"] != "Gun" or picks[0]["cell"] != rooms[1]["cell"]:
    sys.exit("pick-ups: %s" % picks)
save = json.load(open(sys.argv[2]))
column, row = rooms[1]["cell"]
if save["rooms"][column * 20 + row] != 1:
    sys.exit("the pawn shop's cell is not recorded as taken")
if save["currBullets"] != 6:
    sys.exit("bullets: %s" % save["currBullets"])
CHECK
