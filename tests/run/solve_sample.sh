#!/usr/bin/env bash
# A fixed sample of seeds solved at once, as the long job solves all of
# 1 to 999: every one must close the case, and the summary say so. 130 and
# 678 take the detective past a line patroller, who sees along his lines
# through walls.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds="5,101,130,250,333,480,617,678,777,999"
"$BIN" solve --seeds "$seeds" --jobs 4 > "$work/out.txt" 2>&1 || {
  cat "$work/out.txt"; echo "a seed of the sample was not solved"; exit 1; }
cat "$work/out.txt"
grep -q "^solve: 10 seeds, 10 closed, 0 failed; game time median " "$work/out.txt" || {
  echo "no summary of 10 closed seeds"; exit 1; }
