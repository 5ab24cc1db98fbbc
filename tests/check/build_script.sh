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
# build.sh ARGS... must configure FOLDER with SANITIZE, then build FOLDER.
expect() {
  local folder="$1" sanitize="$2"
  shift 2
  : > "$work/calls"
  CMAKE_CALLS="$work/calls" PATH="$work/bin:$PATH" bash "$SRC/scripts/build.sh" "$@"
  local configure build
  configure="$(sed -n 1p "$work/calls")"
  build="$(sed -n 2p "$work/calls")"
  if [[ " $configure " != *" -B $folder "* || " $configure " != *" -DTOLVANE_SANITIZE=$sanitize "* ||
        "$build" != "--build $folder "* ]]; then
    echo "build.sh $*: wanted $folder with TOLVANE_SANITIZE=$sanitize; cmake was called as:"
    sed 's/^/  cmake /' "$work/calls"
    failed=1
  fi
}

expect build-sanitize ON --sanitize
expect build OFF
expect build-sanitize ON -DTOLVANE_SANITIZE=ON -DCMAKE_VERBOSE_MAKEFILE=ON
expect build OFF -DTOLVANE_SANITIZE=OFF
exit "$failed"
