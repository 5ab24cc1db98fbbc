#!/usr/bin/env bash
# Configures and builds (extra arguments go to cmake). The usual build goes
# to build/; the one with AddressSanitizer and UndefinedBehaviorSanitizer
# (--sanitize, or -DTOLVANE_SANITIZE=ON) to build-sanitize/, so that the
# option cached in one folder never carries over into the other's builds.
# --target NAME builds only NAME (and what it needs); may be repeated.
# JOBS limits the parallel compiles (default: every core). Compiles go
# through ccache when it is installed (TOLVANE_CCACHE=0 turns that off), its
# cache kept in the machine's cache folder between builds.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s extglob nocasematch
dir=build
preset=default
args=()
targets=()
while [ $# -gt 0 ]; do
  a="$1"
  shift
  case "$a" in
    --sanitize | -DTOLVANE_SANITIZE=@(ON|1|TRUE|YES) | -DTOLVANE_SANITIZE:BOOL=@(ON|1|TRUE|YES))
      dir=build-sanitize
      preset=sanitize ;;
    -DTOLVANE_SANITIZE=* | -DTOLVANE_SANITIZE:BOOL=*) ;;  # the folder decides
    --target)
      [ $# -gt 0 ] || { echo "build.sh: --target needs a name" >&2; exit 2; }
      targets+=("$1")
      shift ;;
    *) args+=("$a") ;;
  esac
done
shopt -u nocasematch
launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=
if [ "${TOLVANE_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1; then
  launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  # A clone in another folder still finds its compiles in the cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # What ccache needs to cache compiles that use a precompiled header.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
jobs="${JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "build.sh: JOBS must be a number of jobs, not \"$jobs\"" >&2; exit 2; }
# The folders and their options are the presets of CMakePresets.json.
cmake --preset "$preset" "$launcher" "${args[@]}"
build=(--build "$dir" -j "$jobs")
[ ${#targets[@]} -eq 0 ] || build+=(--target "${targets[@]}")
cmake "${build[@]}"
