#!/usr/bin/env bash
# The window opens at the size the player chose in the settings, unless the
# command line names one; a stored size the screen cannot hold gives way to
# the largest offered size that fits.
set -euo pipefail
BIN="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
# opens "SETTINGS JSON" WxH [options...]: the last frame is WxH pixels.
opens() {
  local settings="$1" want="$2"
  shift 2
  rm -rf "$work/config" "$work/data"
  mkdir -p "$work/config"
  printf '%s\n' "$settings" > "$work/config/settings.json"
  TOLVANE_CONFIG_DIR="$work/config" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BIN" --seed 1 --frames 2 --data-dir "$work/data" \
    --screenshot "$work/shot.png" "$@" > "$work/log" 2>&1 || { cat "$work/log"; echo "FAILED: $settings $*: no run"; failed=1; return; }
  local got
  got="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$work/shot.png")"
  if [ "$got" != "$want" ]; then
    echo "FAILED: $settings $*: the window was $got, not $want"
    failed=1
  fi
}

opens '{"resolutionwidth": 1366, "resolutionheight": 768}' 1366x768
opens '{"resolutionwidth": 1366, "resolutionheight": 768}' 640x360 --resolution 640x360
opens '{"resolutionwidth": 3840, "resolutionheight": 2160}' 1920x1080
opens '{}' 1280x720
exit $failed
