#!/usr/bin/env bash
# The soak saves, changes settings and logs at random: all of it in a scratch
# folder of its own, removed after a soak that held, and none of it in the
# player's folders.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/player/data" "$work/player/config" "$work/player/state" "$work/tmp"
TMPDIR="$work/tmp" TOLVANE_DATA_DIR="$work/player/data" TOLVANE_CONFIG_DIR="$work/player/config" \
  TOLVANE_STATE_DIR="$work/player/state" "$BIN" soak --seconds 90 --seed 2 > "$work/out.txt" 2>&1 || {
    cat "$work/out.txt"; echo "the soak failed"; exit 1; }
left="$(find "$work/player" "$work/tmp" -mindepth 2 -o -path "$work/tmp/*")"
if [ -n "$left" ]; then
  echo "the soak left files behind:"; echo "$left"; exit 1
fi
grep -q "scenes opened: game [1-9]" "$work/out.txt" || { cat "$work/out.txt"; echo "no game was played"; exit 1; }
