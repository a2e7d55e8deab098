#!/usr/bin/env bash
# Installs the Debian 12 packages Kinoshelf needs to build, run and test.
# Only asks apt for what is missing, so a second run is quick.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n libqt6sql6-sqlite libgl-dev
  libcurl4-openssl-dev libsqlite3-dev libzip-dev
  sqlite3
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xdotool x11-utils python3-pyftpdlib chromium vsftpd openssl
             dbus-daemon at-spi2-core python3-dbus)
fi

# One dpkg query for the whole list keeps the check well under a second.
installed=" $(dpkg-query -W -f='${Package}=${db:Status-Status} ' "${packages[@]}" 2>/dev/null || true)"
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" $p=installed "* ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
