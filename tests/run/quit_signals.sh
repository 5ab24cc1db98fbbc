#!/usr/bin/env bash
# The signals that end a session end the game as closing its window does:
# the quit save written, then exit 0. Headless: SIGTERM, SIGINT and SIGHUP;
# in a window: SIGHUP and SIGTERM; once an ending has begun its own save
# stands. A lost display saves the same way and exits 1.
set -euo pipefail
BIN="$1"
SRC="$2"
work="$(mktemp -d)"
xvfb=""
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; fi; rm -rf "$work"' EXIT
# Job control: a script's background jobs would otherwise start with SIGINT
# ignored, and an ignored signal stays ignored.
set -m

# wait_for TRACE PATTERN: until the trace holds the pattern (a run that ends
# first, or two minutes, fail the test).
wait_for() {
  local tries=0
  until grep -sq "$2" "$1"; do
    kill -0 "$pid" 2> /dev/null || { echo "$name: the game ended before $2"; cat "$work/$name.txt"; exit 1; }
    tries=$((tries + 1))
    [ "$tries" -lt 1200 ] || { echo "$name: no $2 in the trace"; exit 1; }
    sleep 0.1
  done
}

# signal_run NAME SIGNAL WANTED_STATUS WAIT_FOR ARGS...: starts the game with
# ARGS, a trace and its own save folder, waits for WAIT_FOR in the trace,
# sends SIGNAL (KILL-XVFB: ends the display instead) and checks the status.
signal_run() {
  name="$1"
  local signal="$2" wanted="$3" ready="$4" status=0
  shift 4
  "$BIN" "$@" --data-dir "$work/$name" --frames 100000000 --trace "$work/$name.jsonl" > "$work/$name.txt" 2>&1 &
  pid=$!
  wait_for "$work/$name.jsonl" "$ready"
  if [ "$signal" = KILL-XVFB ]; then kill "$xvfb"; else kill -"$signal" "$pid"; fi
  wait "$pid" || status=$?
  [ "$status" -eq "$wanted" ] || { cat "$work/$name.txt"; echo "$name: exit status $status, not $wanted"; exit 1; }
}

# The quit save is the trace's last event, and the slot continues on the map.
check_saved() {
  tail -n 1 "$work/$1.jsonl" | grep -q '"event":"save","ok":true' || {
    tail -n 3 "$work/$1.jsonl"; echo "$1: the run ended without its save"; exit 1; }
  "$BIN" save show "$work/$1/SaveFile.xml" > "$work/$1.json"
  grep -q '"randomSeed": 5,' "$work/$1.json" || { echo "$1: the save is not the game's"; exit 1; }
  echo "$1: saved"
}

for signal in TERM INT HUP; do
  signal_run "headless-$signal" "$signal" 0 '"event":"room"' --headless --seed 5
  check_saved "headless-$signal"
done

# Killed by a gunman: the death's save stands, and the signal writes no other.
signal_run after-the-end TERM 0 '"event":"end"' --headless --seed 1 --input-script "$SRC/tests/run/gun_fight_death.txt"
after=$(sed -n '/"event":"end"/,$p' "$work/after-the-end.jsonl")
if grep -q '"event":"save"' <<< "$after"; then echo "after the end: saved again over the death's save"; exit 1; fi
echo "after the end: the death's save stands"

# A display of our own rather than xvfb-run's, since it must be killed under
# the game: the server picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x360x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] && kill -0 "$xvfb" 2> /dev/null || { echo "the virtual display did not start"; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null

for signal in HUP TERM; do
  signal_run "window-$signal" "$signal" 0 '"event":"room"' --seed 5 --resolution 320x180
  check_saved "window-$signal"
done

signal_run lost-display KILL-XVFB 1 '"event":"room"' --seed 5 --resolution 320x180
xvfb=""
check_saved lost-display
lines=$(grep -c . "$work/lost-display.txt" || true)
grep -q "^tolvane: the connection to the display .* was lost" "$work/lost-display.txt" && [ "$lines" -eq 1 ] || {
  cat "$work/lost-display.txt"; echo "lost display: not the one line"; exit 1; }
