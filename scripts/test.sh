#!/usr/bin/env bash
# Sets up what is missing, builds Glutheide with warnings as errors and runs
# every test (unit tests offscreen, end-to-end tests on private Xvfb servers).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGLUTHEIDE_WERROR=ON
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
