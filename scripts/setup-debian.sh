#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing
# Glutheide need, but only those that are missing. Run as root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev libboost-stacktrace-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  libxcb1-dev xvfb xauth libx11-dev libxtst-dev
  valgrind
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
