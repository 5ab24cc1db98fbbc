#!/usr/bin/env bash
# What the windowed program refuses before a game starts: each is one line on
# stderr with its exit status, and no save is written.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
# expect STATUS TEXT COMMAND...: the command exits with STATUS and says TEXT in one line.
expect() {
  local status="$1" text="$2"
  shift 2
  rm -rf "$work/data"
  local got=0
  "$@" --data-dir "$work/data" --frames 3 > "$work/out" 2> "$work/err" || got=$?
  # xvfb-run and the GL driver may add their own lines; ours start with "tolvane:".
  grep '^tolvane:' "$work/err" > "$work/ours" || true
  if [ "$got" -ne "$status" ] || [ "$(wc -l < "$work/ours")" -ne 1 ] || ! grep -qF -- "$text" "$work/ours" ||
     [ -e "$work/data/SaveFile.xml" ]; then
    echo "FAILED: $* (wanted status $status and \"$text\"; got status $got)"
    cat "$work/err"
    failed=1
  fi
}
# An auth file of our own: xvfb-run's temporary one can fail its clean-up
# (and the run its status) when the program refuses within moments.
screen() {
  LP_NUM_THREADS=2 ALSOFT_DRIVERS=null xvfb-run -a -f "$work/Xauthority" -s "-screen 0 1280x720x24" "$@"
}

expect 2 "a 20000x20000 window does not fit the 1280x720 screen" screen "$BIN" --resolution 20000x20000
expect 2 "a 1281x720 window does not fit the 1280x720 screen" screen "$BIN" --fullscreen --resolution 1281x720
expect 1 "there is no screen to open a window on" env -u DISPLAY -u WAYLAND_DISPLAY "$BIN"
expect 1 "the game data is missing: cannot read /nonexistent/StreamingAssets/Map1_Raeume.csv" \
  screen env TOLVANE_ASSETS_DIR=/nonexistent "$BIN"
# The program without its window module, as a broken install leaves it: headless still plays.
mkdir -p "$work/alone"
cp "$BIN" "$work/alone/tolvane"
expect 1 "cannot load the window (no tolvane-window.so in $work/alone" screen "$work/alone/tolvane"
"$work/alone/tolvane" --headless --seed 5 --frames 3 --data-dir "$work/data" || {
  echo "FAILED: headless play without the window module"; failed=1; }
exit "$failed"
