#!/usr/bin/env bash
# A headless run with a trace: walks east through the start room's door and
# saves with Escape. The trace holds the start, both rooms and the save, one
# JSON object a line, then the menu's, when the program has one to go back to;
# the terminal stays quiet and the log file has the lines.
set -euo pipefail
BIN="$1"
SRC="$2"
source "$SRC/tests/run/headless_run.bash"

headless_run 5 "$SRC/tests/run/east_and_save.txt" 600

if [ -s "$work/terminal.txt" ]; then
  cat "$work/terminal.txt"; echo "the terminal was not quiet"; exit 1
fi
grep -q "\[error\] Start writing save file" "$work/state/tolvane.log" || {
  echo "the log file lacks the save's lines"; exit 1; }

python3 - "$work/trace.jsonl" <<'CHECK'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
for e in events:
    if list(e)[:3] != ["t", "frame", "event"]:
        sys.exit("members out of order: %s" % e)
names = [e["event"] for e in events]
print(" ".join(names))
if names[:5] != ["scene", "start", "room", "room", "save"]:
    sys.exit("unexpected events")
if names[5:] and (names[5] != "scene" or events[5]["name"] != "MainMenu"):
    sys.exit("after the save: %s" % events[5])
start, first, second, save = events[1:5]
if start["seed"] != 5 or start["continued"] is not False:
    sys.exit("start: %s" % start)
if first["door"] != 0 or second["door"] != 1 or second["cell"] != [first["cell"][0] + 1, first["cell"][1]]:
    sys.exit("rooms: %s / %s" % (first["cell"], second["cell"]))
if not (first["frame"] < second["frame"] < save["frame"] and first["t"] < second["t"] < save["t"]):
    sys.exit("time does not run forward")
if save["ok"] is not True or save["file"] != "SaveFile.xml":
    sys.exit("save: %s" % save)
CHECK
