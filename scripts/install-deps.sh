#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Attendra need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format ccache
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  qt6-multimedia-dev libqt6multimedia6
  libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3
  libpcsclite-dev pcscd vsmartcard-vpcd util-linux mount
  libssl-dev openssl ca-certificates
  python3
  fonts-dejavu-core
  xvfb xauth xdotool
  tzdata
  dpkg-dev file lintian
  xvfb xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
