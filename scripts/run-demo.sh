#!/usr/bin/env bash
# Builds the module and the demo host, then runs the demo host, which loads
# the module by path and drives it as a host would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${VANTORIX_BUILD_DIR:-$root/build/release}
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVANTORIX_BUILD_TESTS=OFF -DVANTORIX_BUILD_BENCH=OFF
exec "$build/tools/vantorix_demo" "$build/DecoderLib/libvantorix_avx.so" "$@"
