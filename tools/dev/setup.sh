#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, only when missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3
  zlib1g-dev libpng-dev libjpeg62-turbo-dev liblua5.1-0-dev
  libsdl2-dev libopenal-dev libmpg123-dev lame
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  bison glslang-tools spirv-tools
  clang libclang-rt-14-dev llvm
  libxml2-utils libxml2-dev xvfb
  libnotify-dev dbus-daemon python3-dbus python3-gi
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

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
