#!/usr/bin/env bash
# Sets up what is missing, builds Glutheide (Release) and starts it from the
# project folder, where it finds its themes (Resources/...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target glutheide -j"$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: Glutheide is a desktop program and needs a graphical session" \
       "(neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec ./build/glutheide
