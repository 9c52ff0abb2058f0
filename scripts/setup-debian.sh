#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running Glutheide need,
# and with --tests those its tests and benchmarks need too, but only those
# that are missing. Run as root.
set -euo pipefail

# What building and running the program needs.
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev libboost-stacktrace-dev fonts-dejavu-core
  libxcb1-dev libx11-dev
)
# What the tests and benchmarks need besides: asked for with --tests.
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev valgrind)
fi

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
