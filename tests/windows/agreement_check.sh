#!/usr/bin/env bash
# Runs the agreement program natively and for Windows under wine on the same seed and compares
# the two outputs byte for byte; on a difference it shows the first lines that differ.
# Usage: agreement_check.sh NATIVE_PROGRAM WINDOWS_PROGRAM.exe SEED COUNT
set -euo pipefail
native=$1 windows=$2 seed=$3 count=$4
if [ ! -f "$windows" ]; then
  echo "no Windows build at $windows: run 'make windows' first" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" "$seed" "$count" >"$out/native"
"$(dirname "$0")/wine.sh" "$windows" "$seed" "$count" >"$out/windows"
lines=$(wc -l <"$out/native")
if [ "$(tail -n 1 "$out/native")" != end ] || [ "$lines" -le "$count" ]; then
  echo "the native run ended early after $lines lines" >&2
  exit 1
fi
if ! cmp -s "$out/native" "$out/windows"; then
  echo "the Windows build differs from the native one:" >&2
  diff "$out/native" "$out/windows" | head -n 20 >&2
  exit 1
fi
echo "$lines lines of $count seeded cases: native and Windows byte-identical"
