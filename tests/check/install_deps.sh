#!/usr/bin/env bash
# Every package, header and library the CMake files look for comes from a
# Debian package that scripts/install-deps.sh installs; otherwise a fresh
# machine fails at configure. Reads files only: no network, no apt.
set -euo pipefail
SRC="${1:-$(dirname "$0")/../..}"

# What CMake looks for -> the Debian package that provides it ("-": the
# compiler's own).
declare -A PROVIDER=(
  [package:OGRE]=libogre-1.12-dev
  [package:SDL2]=libsdl2-dev
  [package:X11]=libx11-dev
  [package:OpenAL]=libopenal-dev
  [package:ALSA]=libasound2-dev
  [package:Fontconfig]=libfontconfig-dev
  [package:spdlog]=libspdlog-dev
  [package:pugixml]=libpugixml-dev
  [package:nlohmann_json]=nlohmann-json3-dev
  [package:CLI11]=libcli11-dev
  [package:glm]=libglm-dev
  [package:Bullet]=libbullet-dev
  [package:CURL]=libcurl4-openssl-dev
  [package:GTest]=libgtest-dev
  [package:OpenSSL]=libssl-dev
  [package:benchmark]=libbenchmark-dev
  [package:Threads]=-
  [file:imgui.h]=libimgui-dev
  [file:httplib.h]=libcpp-httplib-dev
  [library:cpp-httplib]=libcpp-httplib-dev
  [file:Recast.h]=librecast-dev
  [file:DetourNavMesh.h]=librecast-dev
  [library:Recast]=librecast-dev
  [library:Detour]=librecast-dev
  [file:sndfile.h]=libsndfile1-dev
  [library:sndfile]=libsndfile1-dev
)

installed=" $(sed -n '/^PACKAGES=(/,/^)/p' "$SRC/scripts/install-deps.sh" | sed '1d;$d' | tr -s ' \n' ' ') "

failed=0
check() {  # file, what CMake calls it, table key
  local file="$1" call="$2" key="$3"
  if [[ ! -v PROVIDER[$key] ]]; then
    echo "$file: $call: no Debian package known for it; add one to the table in tests/check/install_deps.sh"
    failed=1
  elif [[ "${PROVIDER[$key]}" != - && "$installed" != *" ${PROVIDER[$key]} "* ]]; then
    echo "$file: $call needs ${PROVIDER[$key]}, which scripts/install-deps.sh does not install"
    failed=1
  fi
}

while IFS= read -r cmake_file; do
  rel="${cmake_file#"$SRC"/}"
  text="$(sed 's/#.*//' "$cmake_file")"
  for name in $(grep -oE 'find_package\([[:space:]]*[A-Za-z0-9_]+' <<<"$text" | sed -E 's/.*\([[:space:]]*//'); do
    check "$rel" "find_package($name)" "package:$name"
  done
  # find_path(VAR [NAMES] name ...) and find_library(VAR [NAMES] name ...)
  while read -r kind name; do
    [ -n "$kind" ] || continue
    if [ "$kind" = find_path ]; then key="file:$name"; else key="library:$name"; fi
    check "$rel" "$kind($name)" "$key"
  done < <(grep -oE '(find_path|find_library)\([[:space:]]*[A-Za-z0-9_]+[[:space:]]+(NAMES[[:space:]]+)?[^[:space:])]+' <<<"$text" |
           sed -E 's/^(find_[a-z]+)\([[:space:]]*[A-Za-z0-9_]+[[:space:]]+(NAMES[[:space:]]+)?/\1 /')
done < <(find "$SRC" -path "$SRC/build*" -prune -o -path "$SRC/.git" -prune -o \
              \( -name CMakeLists.txt -o -name '*.cmake' \) -print | sort)

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "every find_package, find_path and find_library has its package in scripts/install-deps.sh"
