#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments of a run that saves again and
# again (Escape saves and opens the menu, Return continues the game), then
# checks that the slot still reads (the new save or the one before) and that
# the game continues from it. KILLS sets the count (default 20), JOBS the
# slots played side by side; the run ends with the number of damaged slots
# and fails if there is any.
set -euo pipefail
BIN="$1"
SRC="$2"
KILLS="${KILLS:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TOLVANE_STATE_DIR="$work/state" TOLVANE_CONFIG_DIR="$work/config"

# Walk a step, save, wait for the menu, continue; over and over.
python3 - > "$work/cycle.txt" <<'SCRIPT'
t = 0.5
for _ in range(200):
    print(f"{t:.2f} down D\n{t + 0.3:.2f} up D")
    print(f"{t + 1.0:.2f} down Escape\n{t + 1.1:.2f} up Escape")
    print(f"{t + 5.5:.2f} down Return\n{t + 5.6:.2f} up Return")
    t += 8
SCRIPT

# One slot's round of kills: KILLS_IN_ROUND kills of runs that save into
# $1/data; the counts go to $1/counts.
kill_round() {
  local dir="$1" kills="$2" damaged=0 saves=0 kill pid
  mkdir -p "$dir/data"
  local slot="$dir/data/SaveFile.xml"
  # A first save to continue from, written without interruption.
  "$BIN" --headless --seed 5 --data-dir "$dir/data" --input-script "$SRC/tests/run/east_and_save.txt" \
    --frames 300 > "$dir/first.txt" 2>&1 || { cat "$dir/first.txt"; echo "the game did not run"; return 1; }
  "$BIN" save show "$slot" > /dev/null

  for ((kill = 1; kill <= kills; kill++)); do
    rm -f "$dir/killed.jsonl"
    "$BIN" --headless --continue --data-dir "$dir/data" --input-script "$work/cycle.txt" \
      --frames 1000000 --trace "$dir/killed.jsonl" > "$dir/killed.txt" 2>&1 &
    pid=$!
    # The game starts in about a third of a second, then saves every tenth
    # or so: the kill comes anywhere in the first second.
    sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    local n
    n=$(grep -sc '"event":"save"' "$dir/killed.jsonl" || true)
    saves=$((saves + ${n:-0}))

    if ! "$BIN" save show "$slot" > /dev/null 2> "$dir/show.txt"; then
      damaged=$((damaged + 1))
      echo "$dir, kill $kill: the slot does not read: $(cat "$dir/show.txt")"
    fi
    # Continuing must start the saved game, whatever the kill left. The next
    # killed run shows it when it got that far; else a short run does.
    if ! grep -sq '"event":"start",.*"continued":true' "$dir/killed.jsonl" || [ "$kill" -eq "$kills" ]; then
      rm -f "$dir/continued.jsonl"
      "$BIN" --headless --continue --data-dir "$dir/data" --frames 10 --trace "$dir/continued.jsonl" \
        > "$dir/continued.txt" 2>&1 || { cat "$dir/continued.txt"; echo "$dir, kill $kill: the game did not continue"; }
      grep -sq '"event":"start",.*"continued":true' "$dir/continued.jsonl" || {
        echo "$dir, kill $kill: the run did not continue the saved game"; damaged=$((damaged + 1)); }
    fi
  done
  # The last kill may leave its temporary file (and the old save's second
  # name); those of earlier kills must have been cleared by the saves since.
  local left
  left=$(find "$dir/data" -name '.SaveFile.xml.tmp-*' | wc -l)
  if [ "$left" -gt 2 ]; then echo "$dir: $left temporary files left"; damaged=$((damaged + 1)); fi
  echo "$saves $damaged $left" > "$dir/counts"
}

# The kills are shared out over JOBS slots played side by side.
JOBS="${JOBS:-$(( $(nproc) > 4 ? 4 : $(nproc) ))}"
for ((job = 0; job < JOBS; job++)); do
  kill_round "$work/slot$job" $(( KILLS / JOBS + (job < KILLS % JOBS ? 1 : 0) )) &
done
failed=0
for ((job = 0; job < JOBS; job++)); do wait -n || failed=1; done
saves=0 damaged=0 leftovers=0
for ((job = 0; job < JOBS; job++)); do
  [ -f "$work/slot$job/counts" ] || { echo "slot $job did not finish"; exit 1; }
  read -r s d l < "$work/slot$job/counts"
  saves=$((saves + s)) damaged=$((damaged + d)) leftovers=$((leftovers + l))
done
echo "kills: $KILLS, saves written before the kills: $saves, damaged slots: $damaged," \
  "temporary files left: $leftovers"
test "$failed" -eq 0 && test "$damaged" -eq 0
