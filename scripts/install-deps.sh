#!/usr/bin/env bash
# Installs the Debian 12 packages Kinoshelf needs to build, run and test.
# Only asks apt for what is missing, so a second run is quick.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n libqt6sql6-sqlite libgl-dev
  libcurl4-openssl-dev
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xdotool x11-utils python3-pyftpdlib chromium vsftpd openssl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
