#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Does nothing when all of them are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libogre-1.12-dev libimgui-dev libsdl2-dev libx11-dev libfontconfig-dev
  libbullet-dev librecast-dev libopenal-dev libasound2-dev libsndfile1-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libglm-dev libspdlog-dev libcli11-dev
  googletest libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-urw-base35
  xvfb xauth libgl1-mesa-dri python3 openssl
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

"${SUDO[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y "${missing[@]}"
