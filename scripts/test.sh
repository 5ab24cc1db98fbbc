#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs each fuzz
# target for a short time (FUZZ_SECONDS, 20 s; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
seconds="${FUZZ_SECONDS:-20}"
if [ "$seconds" != 0 ]; then
  bash scripts/fuzz.sh --seconds "$seconds"
fi
