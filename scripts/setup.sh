#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs to build, run and test,
# or only the packages named (scripts/setup.sh lintian).
# Idempotent: when everything is there it asks apt nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation2 fontconfig
  fonts-urw-base35
  libbenchmark-dev xvfb xauth
  libnova-dev
  poppler-utils
  libx11-dev libxdamage-dev valgrind linux-perf libpng-dev
  clang libclang-rt-14-dev
  cups-daemon cups-client printer-driver-cups-pdf libcups2-dev
  libical-dev tzdata python3-icalendar
  universal-ctags python3
  desktop-file-utils appstream man-db
)
if [[ $# -gt 0 ]]; then
  packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
