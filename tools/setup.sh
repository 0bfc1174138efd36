#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing,
# so that a warm machine does not pay for an apt-get update.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libwxgtk3.2-dev libsdl2-dev libcairo2-dev libgl-dev libgl1-mesa-dev libx11-dev libxtst-dev
  libenet-dev libgnutls28-dev libopus-dev libfluidsynth-dev timgm6mb-soundfont libmspack-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
