#!/usr/bin/env bash
# Runs the agreement program natively and for the web under node on the same seed and compares
# the two outputs byte for byte; on a difference it shows the first lines that differ.
# Usage: agreement_check.sh NATIVE_PROGRAM WEB_PROGRAM.js SEED COUNT
set -euo pipefail
native=$1 web=$2 seed=$3 count=$4
if [ ! -f "$web" ]; then
  echo "no web build at $web: run 'make web' first" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" "$seed" "$count" >"$out/native"
# Node's own fetch takes the .wasm beside the script for a URL; without it the module reads the
# file as emscripten expects.
node --no-experimental-fetch "$web" "$seed" "$count" >"$out/web"
lines=$(wc -l <"$out/native")
if [ "$(tail -n 1 "$out/native")" != end ] || [ "$lines" -le "$count" ]; then
  echo "the native run ended early after $lines lines" >&2
  exit 1
fi
if ! cmp -s "$out/native" "$out/web"; then
  echo "the web build differs from the native one:" >&2
  diff "$out/native" "$out/web" | head -n 20 >&2
  exit 1
fi
echo "$lines lines of $count seeded cases: native and web byte-identical"
