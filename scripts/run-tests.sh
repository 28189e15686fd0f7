#!/usr/bin/env bash
# Builds everything (module, tools, tests, benchmarks) warning-free and runs
# every unit test.
#
# Every option the test build relies on is set here on each run, in a build
# folder of its own, so whatever configured that folder before (the demo
# command, another option set) cannot leave tests unbuilt or stale; ctest
# fails when it finds no tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${VANTORIX_BUILD_DIR:-$root/build/release}
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
  -DVANTORIX_BUILD_TOOLS=ON -DVANTORIX_BUILD_TESTS=ON -DVANTORIX_BUILD_BENCH=ON \
  -DVANTORIX_BUILD_FUZZ=OFF -DVANTORIX_SANITIZE= -DVANTORIX_WERROR=ON
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600
