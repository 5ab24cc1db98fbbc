#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs each fuzz
# target for a short time (FUZZ_SECONDS, 20 s; 0 skips it). JOBS limits the
# parallel compiles, tests and fuzz runs (default: every core). The build's,
# the tests' and the fuzz runs' own output goes to the logs in build/logs/;
# what failed is shown here, and the last line says what passed and failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
logs=build/logs
mkdir -p "$logs"
bash scripts/install-deps.sh

echo "building (log: $logs/build.log)"
if ! bash scripts/build.sh > "$logs/build.log" 2>&1; then
  grep -E -B2 -A12 'error:|FAILED:|CMake Error' "$logs/build.log" | head -80 || tail -40 "$logs/build.log"
  echo "the build failed; see $logs/build.log"
  exit 1
fi

echo "testing (log: $logs/test.log)"
status=0
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 > "$logs/test.log" 2>&1 || status=$?
# Each failed test's result line and the output ctest printed after it.
awk '/^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 ~ /\*\*\*(Failed|Timeout|Exception|Not Run)/) }
     /^ *Start +[0-9]+:/ { show = 0 }
     show' "$logs/test.log"
summary="$(grep -E '^[0-9]+% tests passed' "$logs/test.log" | tail -1)"
total="$(sed -nE 's/.* out of ([0-9]+)$/\1/p' <<<"$summary")"
failed="$(sed -nE 's/.*, ([0-9]+) tests failed.*/\1/p' <<<"$summary")"
if [ -z "$total" ]; then
  tail -20 "$logs/test.log"
  echo "the tests did not run to the end; see $logs/test.log"
  exit 1
fi
sed -n '/The following tests FAILED/,$p' "$logs/test.log"
skipped="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#.*\*\*\*Skipped' "$logs/test.log" || true)"
result="$((total - failed - skipped)) passed, $failed failed"
[ "$skipped" = 0 ] || result="$result, $skipped skipped"

seconds="${FUZZ_SECONDS:-20}"
if [ "$seconds" != 0 ]; then
  echo "fuzzing, $seconds s a target (log: $logs/fuzz.log)"
  if JOBS="$jobs" bash scripts/fuzz.sh --seconds "$seconds" > "$logs/fuzz.log" 2>&1; then
    grep -E ' runs in ' "$logs/fuzz.log"
    result="$result; fuzz: no fault"
  else
    grep -E -A6 'FAULT|error:|FAILED:' "$logs/fuzz.log" | head -60 || tail -20 "$logs/fuzz.log"
    result="$result; fuzz: FAULT (see $logs/fuzz.log)"
    status=1
  fi
fi
echo "$result"
[ "$status" = 0 ] && [ "$failed" = 0 ]
