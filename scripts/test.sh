#!/usr/bin/env bash
# Sets up what is missing, builds Glutheide with warnings as errors and runs
# every test (unit tests offscreen, end-to-end tests on private Xvfb servers).
# Then builds it again with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the tests once more there, but for the long run and the valgrind
# check, which would take too long under the sanitizers (and valgrind cannot
# run a sanitized program). Any sanitizer finding fails the test it shows up in.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh --tests
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DGLUTHEIDE_WERROR=ON
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLUTHEIDE_WERROR=ON \
      -DGLUTHEIDE_SANITIZE=ON -DGLUTHEIDE_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --label-exclude '^(long|memcheck)$'
