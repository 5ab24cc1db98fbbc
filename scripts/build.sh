#!/usr/bin/env bash
# Configures and builds (extra arguments go to cmake). The usual build goes
# to build/; the one with AddressSanitizer and UndefinedBehaviorSanitizer
# (--sanitize, or -DTOLVANE_SANITIZE=ON) to build-sanitize/, so that the
# option cached in one folder never carries over into the other's builds.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s extglob nocasematch
dir=build
sanitize=OFF
args=()
for a in "$@"; do
  case "$a" in
    --sanitize | -DTOLVANE_SANITIZE=@(ON|1|TRUE|YES) | -DTOLVANE_SANITIZE:BOOL=@(ON|1|TRUE|YES))
      dir=build-sanitize
      sanitize=ON ;;
    -DTOLVANE_SANITIZE=* | -DTOLVANE_SANITIZE:BOOL=*) ;;  # the folder decides
    *) args+=("$a") ;;
  esac
done
shopt -u nocasematch
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" -DTOLVANE_SANITIZE=$sanitize
cmake --build "$dir"
