#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs each target for
# --seconds S (default 60) from its kept inputs (fuzz/corpus/TARGET), the
# shipped files of its format and its dictionary (fuzz/dict/TARGET.dict).
#   bash scripts/fuzz.sh [--seconds S] [TARGET...]
# Targets: save settings map_tables room_set input_script event_result.
# New inputs go to build-fuzz/corpus/TARGET; a crash, a broken property, a
# hang or a huge allocation is written to build-fuzz/crashes/TARGET/ and
# fails the run. Copy such an input into fuzz/corpus/TARGET/ once it is
# mended, so that the usual build replays it as a test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seconds=*) seconds="${1#*=}"; shift ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
all=(save settings map_tables room_set input_script event_result)
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz.sh: no target \"$t\"; targets: ${all[*]}" >&2; exit 2; }
done

# The shipped files of each format, read but never written to.
shipped() {
  case "$1" in
    map_tables) echo assets/StreamingAssets ;;
    room_set) echo assets/rooms ;;
    input_script) echo tests/run ;;
  esac
}

jobs="${JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "fuzz.sh: JOBS must be a number of jobs, not \"$jobs\"" >&2; exit 2; }
launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=
if [ "${TOLVANE_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
  launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # What ccache needs to cache compiles that use a precompiled header.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# The fuzz preset: -O1 with line tables only, what libFuzzer is meant to run
# at, and a quicker build than the usual one with full debug information; no
# precompiled headers, whose clang form holds the clone's paths and would
# keep a clone elsewhere from finding its compiles in the cache.
cmake --preset fuzz "$launcher" >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

# One target: its run's verdict goes to build-fuzz/fuzz-TARGET.result.
fuzz_one() {
  local t="$1" log="build-fuzz/fuzz-$1.log" runs
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  # -malloc_limit_mb: one allocation beyond it is a fault (a damaged file
  # must not make the game ask for the memory its numbers claim).
  # shellcheck disable=SC2046
  if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
      -dict="fuzz/dict/$t.dict" -artifact_prefix="build-fuzz/crashes/$t/" -print_final_stats=1 \
      "build-fuzz/corpus/$t" "fuzz/corpus/$t" $(shipped "$t") >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    echo "$t: ${runs:-?} runs in ${seconds} s, no fault" > "build-fuzz/fuzz-$t.result"
  else
    { echo "$t: FAULT; see $log and build-fuzz/crashes/$t/"
      grep -E "^(==[0-9]+==ERROR|SUMMARY|broken property|.*runtime error)" "$log" | head -5 || true
    } > "build-fuzz/fuzz-$t.result"
  fi
}

# The targets run side by side, JOBS at a time; their verdicts print in order.
running=0
for t in "${targets[@]}"; do
  rm -f "build-fuzz/fuzz-$t.result"
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
failed=()
for t in "${targets[@]}"; do
  cat "build-fuzz/fuzz-$t.result"
  grep -q "no fault$" "build-fuzz/fuzz-$t.result" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: faults in ${failed[*]}" >&2
  exit 1
fi
