#!/usr/bin/env bash
# Sets up, builds and runs every test: unit, integration and real-window (gui) tests in
# the default build, then unit and integration tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs=$(nproc)

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs" -L 'unit|integration' 
if ctest --preset default -N -L gui | grep -q 'Total Tests: [1-9]'; then
  ctest --preset default -L gui
fi

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L 'unit|integration'
