#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs each fuzz
# target for a short time (FUZZ_SECONDS, 20 s; 0 skips it). JOBS limits the
# parallel compiles, tests and fuzz runs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
seconds="${FUZZ_SECONDS:-20}"
if [ "$seconds" != 0 ]; then
  bash scripts/fuzz.sh --seconds "$seconds"
fi
