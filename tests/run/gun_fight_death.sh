#!/usr/bin/env bash
# Plays a short fight as a player would (seed 1): the revolver from the pawn
# shop, west to the garage, one mechanic shot, a bullet taken from the other,
# the first-aid tin in the warehouse next door used, then back into the line
# of fire until the detective dies. The headless trace must hold those events
# in order; the same script in a window must play the very same run.
set -euo pipefail
BIN="$1"
SRC="$2"
SCRIPT="$SRC/tests/run/gun_fight_death.txt"
source "$SRC/tests/run/headless_run.bash"

headless_run 1 "$SCRIPT" 3150

python3 - "$work/trace.jsonl" <<'CHECK'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
# Each step is looked for after the one before it.
steps = [
    ("the gun picked up", lambda e: e["event"] == "pickup" and e["item"] == "Gun"),
    ("a shot", lambda e: e["event"] == "fire" and e["bullets"] == 5),
    ("a guard killed", lambda e: e["event"] == "opponent" and e["removed"] == 2),
    ("a hit by a bullet", lambda e: e["event"] == "hit" and e["by"] == "bullet"),
    ("half health", lambda e: e["event"] == "hp" and e["hp"] == 1),
    ("the health pack picked up", lambda e: e["event"] == "pickup" and e["item"] == "Healthpack"),
    ("the pack in the list", lambda e: e["event"] == "inventory" and e["items"] == ["Healthpack"]),
    ("the pack used", lambda e: e["event"] == "inventory" and e["items"] == []),
    ("full health again", lambda e: e["event"] == "hp" and e["hp"] == 2),
    ("half health again", lambda e: e["event"] == "hp" and e["hp"] == 1),
    ("no health", lambda e: e["event"] == "hp" and e["hp"] == 0),
    ("the death's save", lambda e: e["event"] == "save" and e["ok"] is True),
    ("death", lambda e: e["event"] == "death"),
    ("the end screen of the killed detective", lambda e: e["event"] == "end" and e["id"] == 1),
]
at = 0
for name, matches in steps:
    while at < len(events) and not matches(events[at]):
        at += 1
    if at == len(events):
        sys.exit("missing in order: " + name)
    print(events[at]["t"], name)
    at += 1
ends = [e for e in events if e["event"] == "end"]
if len(ends) != 1 or ends[0]["title"] != "GAME OVER" or not ends[0]["text"].startswith("YOU WERE KILLED."):
    sys.exit("end screens: %s" % ends)
if [e for e in events if e["event"] == "death"].__len__() != 1:
    sys.exit("more than one death")
CHECK

# The same script in a window (small, to keep the software renderer quick),
# with a sound device whose clock is the wall's: the run must be the same
# event for event, frame for frame, and its last frame the end screen.
LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BIN" --seed 1 --resolution 320x180 --data-dir "$work/window" --input-script "$SCRIPT" \
  --frames 3150 --trace "$work/window.jsonl" --screenshot "$work/end.png" > "$work/run.log" 2>&1 || {
    cat "$work/run.log"; echo "the game did not run in a window"; exit 1; }
cmp -s "$work/trace.jsonl" "$work/window.jsonl" || {
  diff "$work/trace.jsonl" "$work/window.jsonl" | head -5; echo "the window's run differs from the headless one"; exit 1; }
test -s "$work/end.png" || { echo "no screenshot"; exit 1; }
python3 "$SRC/tests/run/png_stats.py" "$work/end.png" || { echo "the end screen is blank"; exit 1; }
echo "fought, healed and died; the end screen was shown"
