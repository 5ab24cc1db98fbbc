#!/usr/bin/env bash
# A windowed run writes OGRE's log beside the game's own, in the state folder,
# and nothing else of OGRE's anywhere: no ogre.cfg, nothing in the cache
# folder, nothing in the folder it was started from (where OGRE falls back to
# when the cache folder does not exist yet).
set -euo pipefail
BIN="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
# run CACHE: one short windowed game started in a folder of its own.
run() {
  local cache="$1"
  rm -rf "$work/state" "$work/cwd" "$work/cache"
  mkdir -p "$work/cwd" "$work/cache"
  (cd "$work/cwd" && XDG_CACHE_HOME="$cache" TOLVANE_STATE_DIR="$work/state" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -f "$work/Xauthority" -s "-screen 0 640x360x24" \
    "$BIN" --seed 5 --data-dir "$work/data" --frames 10 --resolution 640x360 > "$work/out" 2>&1) || {
    cat "$work/out"; echo "FAILED: the game did not run (XDG_CACHE_HOME=$cache)"; failed=1; return; }
  [ -s "$work/state/ogre.log" ] || { echo "FAILED: no ogre.log beside tolvane.log (XDG_CACHE_HOME=$cache)"; failed=1; }
  local stray
  stray="$(cd "$work" && find . -path ./state/ogre.log -prune -o \( -name 'ogre*' -o -path './cache/tolvane' \) -print)"
  if [ -n "$stray" ] || [ -n "$(ls -A "$work/cwd")" ]; then
    echo "FAILED: OGRE wrote outside the state folder (XDG_CACHE_HOME=$cache):"
    echo "$stray"; ls -A "$work/cwd"
    failed=1
  fi
}

run "$work/cache"
run "$work/no-cache-yet"

# Anything but a plain file in ogre.log's place is left alone: one line, and
# the game plays (OGRE would follow a link, and wait for a FIFO's reader).
for kind in fifo link; do
  rm -rf "$work/state" "$work/elsewhere"
  mkdir -p "$work/state"
  if [ "$kind" = fifo ]; then mkfifo "$work/state/ogre.log"; else ln -s "$work/elsewhere" "$work/state/ogre.log"; fi
  got=0
  TOLVANE_STATE_DIR="$work/state" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null timeout 60 \
    xvfb-run -a -f "$work/Xauthority" -s "-screen 0 640x360x24" \
    "$BIN" --seed 5 --data-dir "$work/data" --frames 10 --resolution 640x360 > "$work/out" 2>&1 || got=$?
  if [ "$got" -ne 0 ] || [ -e "$work/elsewhere" ] || [ "$(grep -c "ogre.log is not a plain file" "$work/out")" -ne 1 ]; then
    cat "$work/out"; echo "FAILED: a $kind in ogre.log's place (status $got)"; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "OGRE's log in the state folder, nothing else written"
exit "$failed"
