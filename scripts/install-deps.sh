#!/usr/bin/env bash
# Installs what building, testing and benchmarking need on Debian 12, then
# supplies stb_image_resize2.h (scripts/fetch-stb-resize2.sh).
# Idempotent: packages already present are skipped. Run as root (or via sudo).
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  libturbojpeg0-dev libpng-dev
  libswscale-dev
  clang libclang-rt-14-dev
  libstb-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The distribution's libstb-dev may be older than stb_image_resize2.h.
"$(dirname "$0")/fetch-stb-resize2.sh"
