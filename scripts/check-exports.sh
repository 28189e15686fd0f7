#!/usr/bin/env bash
# scripts/check-exports.sh <module.so>: the module exports GetVantorix and
# nothing else.
set -euo pipefail
so=$1
exported=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort -u)
if [ "$exported" != "GetVantorix" ]; then
  echo "check-exports: $so must export exactly GetVantorix; it exports:" >&2
  echo "$exported" >&2
  exit 1
fi
if ! nm -D --defined-only "$so" | grep -q ' T GetVantorix$'; then
  echo "check-exports: GetVantorix is not an exported function" >&2
  exit 1
fi
echo "check-exports: $so exports only GetVantorix"
