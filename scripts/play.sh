#!/usr/bin/env bash
# Installs what is missing, builds the game (not its tests), and starts it
# (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --target tolvane
exec ./build/app/tolvane "$@"
