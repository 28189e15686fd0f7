#!/usr/bin/env bash
# Builds the module and the demo host, then runs the demo host, which loads
# the module by path and drives it as a host would. Extra arguments go to the
# demo host (for instance --out <folder>).
#
# The demo has its own build folder and sets every option it relies on, so it
# never changes what the test command builds (and the other way round).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${VANTORIX_DEMO_BUILD_DIR:-$root/build/demo}
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
  -DVANTORIX_BUILD_TOOLS=ON -DVANTORIX_BUILD_TESTS=OFF -DVANTORIX_BUILD_BENCH=OFF \
  -DVANTORIX_BUILD_FUZZ=OFF -DVANTORIX_SANITIZE= -DVANTORIX_WERROR=OFF
exec "$build/tools/vantorix_demo" "$build/DecoderLib/libvantorix_avx.so" "$@"
