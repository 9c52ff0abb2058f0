#!/usr/bin/env bash
# Sets up what is missing, builds Glutheide (Release) and starts it from the
# project folder, where it finds its themes (Resources/...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
# A build directory of its own, without tests and benchmarks: running the
# program needs neither GoogleTest nor Google Benchmark, and the options stay
# in this directory's cache, away from the test build's.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release \
      -DGLUTHEIDE_BUILD_TESTS=OFF -DGLUTHEIDE_BUILD_BENCHMARKS=OFF
cmake --build build-run --target glutheide -j"$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: Glutheide is a desktop program and needs a graphical session" \
       "(neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec ./build-run/glutheide
