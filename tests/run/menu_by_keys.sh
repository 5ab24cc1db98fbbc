#!/usr/bin/env bash
# A headless run without --seed opens the menu; with nothing but keys the
# player moves the focus down and back up to new game (focused first, as
# there is no save) and presses Return: the game scene opens on a drawn map,
# with the story of a new game.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '4.3 down Down\n4.4 up Down\n4.5 down W\n4.6 up W\n4.8 down Return\n4.9 up Return\n' > "$work/keys.txt"

TOLVANE_STATE_DIR="$work/state" TOLVANE_CONFIG_DIR="$work/config" "$BIN" --headless --data-dir "$work/data" --input-script "$work/keys.txt" \
  --frames 360 --trace "$work/trace.jsonl" > "$work/terminal.txt" 2>&1 || {
    cat "$work/terminal.txt"; echo "the game did not run"; exit 1; }

python3 - "$work/trace.jsonl" <<'CHECK'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
seen = [(e["event"], e.get("name")) for e in events if e["event"] in ("scene", "screen", "start")]
print(seen)
# In this order; the game scene's own screens (its story) may come between.
want = [("scene", "MainMenu"), ("screen", "menu"), ("screen", "loading"), ("scene", "Tolvane"), ("start", None)]
at = 0
for item in seen:
    if at < len(want) and item == want[at]:
        at += 1
    elif at < 4:
        sys.exit("%s before %s" % (item, want[at]))
if at != len(want):
    sys.exit("missing: %s" % want[at:])
menu = next(e for e in events if e["event"] == "screen")
if menu["t"] < 4.0 or not menu["text"].startswith("NEW GAME\n"):
    sys.exit("menu: %s" % menu)
# A new game from the menu opens with the story, traced whole as it starts typing.
story = [e for e in events if e["event"] == "screen" and e.get("name") == "story"]
if len(story) != 1 or not story[0]["text"].startswith("EXPLORE THE GLOOMY ROADS OF THE SURREAL 1920S UNDERWORLD"):
    sys.exit("story: %s" % story)
start = next(e for e in events if e["event"] == "start")
if not 1 <= start["seed"] <= 999 or start["continued"] is not False:
    sys.exit("start: %s" % start)
CHECK
