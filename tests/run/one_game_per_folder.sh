#!/usr/bin/env bash
# One game at a time in a save folder: while one plays, a second one on the
# same folder (headless, in a window, or through another name of the folder)
# is refused with one line and exit 1 before it touches the save; reading
# the save needs no lock; once the first has quit, the folder is free.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
pid=""
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2> /dev/null || true; fi; rm -rf "$work"' EXIT
data="$work/data"
ln -s "$data" "$work/same-folder"

# A case on map 5 to continue.
"$BIN" --headless --seed 5 --data-dir "$data" --frames 10 > /dev/null
"$BIN" save show "$data/SaveFile.xml" > "$work/before.json"

"$BIN" --headless --continue --data-dir "$data" --frames 100000000 --trace "$work/first.jsonl" \
  > "$work/first.txt" 2>&1 &
pid=$!
tries=0
until grep -sq '"event":"room"' "$work/first.jsonl"; do
  kill -0 "$pid" 2> /dev/null || { cat "$work/first.txt"; echo "the first game ended"; exit 1; }
  tries=$((tries + 1)); [ "$tries" -lt 1200 ] || { echo "the first game does not play"; exit 1; }
  sleep 0.1
done

# Each would write its own quit save (map 7) over the first game's case.
while read -r how args; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY "$BIN" $args --seed 7 --frames 10 > "$work/second.txt" 2>&1 || status=$?
  lines=$(grep -c . "$work/second.txt" || true)
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "^tolvane: the case is open in another window" "$work/second.txt"; then
    cat "$work/second.txt"; echo "$how: exit status $status, not the one line and 1"; exit 1
  fi
  echo "$how: refused"
done <<CASES
headless --headless --data-dir $data
window --data-dir $data
another-name --headless --data-dir $work/same-folder
CASES
"$BIN" save show "$data/SaveFile.xml" > "$work/while.json" || { echo "the save cannot be read while a game plays"; exit 1; }
cmp -s "$work/before.json" "$work/while.json" || { echo "a refused game changed the case"; exit 1; }

kill -TERM "$pid"
wait "$pid"
pid=""
"$BIN" --headless --seed 7 --data-dir "$data" --frames 10 > "$work/after.txt" 2>&1 || {
  cat "$work/after.txt"; echo "the folder stays locked after the first game quit"; exit 1; }
"$BIN" save show "$data/SaveFile.xml" > "$work/after.json"
grep -q '"randomSeed": 7,' "$work/after.json" || { echo "the next game did not save"; exit 1; }
echo "free once the first game quit"
