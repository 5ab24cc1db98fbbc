#!/usr/bin/env bash
# scripts/build.sh keeps the sanitizer build in its own folder: after a
# sanitizer build, the usual build is built without sanitizers again.
# cmake is replaced by a stand-in that only writes down its arguments.
set -euo pipefail
SRC="${1:-$(dirname "$0")/../..}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >> "$CMAKE_CALLS"
FAKE
chmod +x "$work/bin/cmake"

failed=0
# build.sh ARGS... must configure FOLDER with its preset, then build FOLDER.
expect() {
  local folder="$1" preset="$2"
  shift 2
  : > "$work/calls"
  CMAKE_CALLS="$work/calls" PATH="$work/bin:$PATH" bash "$SRC/scripts/build.sh" "$@"
  local configure build
  configure="$(sed -n 1p "$work/calls")"
  build="$(sed -n 2p "$work/calls")"
  if [[ " $configure " != *" --preset $preset "* || " $configure " == *"-DTOLVANE_SANITIZE"* ||
        "$build" != "--build $folder "* ]]; then
    echo "build.sh $*: wanted $folder with the preset $preset; cmake was called as:"
    sed 's/^/  cmake /' "$work/calls"
    failed=1
  fi
}

expect build-sanitize sanitize --sanitize
expect build default
expect build-sanitize sanitize -DTOLVANE_SANITIZE=ON -DCMAKE_VERBOSE_MAKEFILE=ON
expect build default -DTOLVANE_SANITIZE=OFF

# The presets' folders are the ones build.sh and fuzz.sh name.
for pair in default:build sanitize:build-sanitize fuzz:build-fuzz; do
  name="${pair%%:*}" folder="${pair#*:}"
  if ! python3 - "$SRC/CMakePresets.json" "$name" "$folder" <<'PY'
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["configurePresets"]}
sys.exit(presets[sys.argv[2]]["binaryDir"] != "${sourceDir}/" + sys.argv[3])
PY
  then
    echo "CMakePresets.json: the preset $name does not build in $folder"
    failed=1
  fi
done
exit "$failed"
