#!/usr/bin/env bash
# The release binary's ELF header and program headers: a static position-independent
# executable (randomised addresses, no dynamic loader, no shared library), full RELRO, and a
# stack that is not executable.
set -euo pipefail
binary=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

header=$(readelf -hW "$binary")
programs=$(readelf -lW "$binary")
dynamic=$(readelf -dW "$binary")

grep -Eq '^ *Type: +DYN \(Position-Independent Executable file\)' <<<"$header" ||
  fail "not a position-independent executable: $(grep Type: <<<"$header")"
grep -q ' INTERP ' <<<"$programs" && fail "it asks for a dynamic loader (INTERP)"
grep -q '(NEEDED)' <<<"$dynamic" && fail "it needs shared libraries: $(grep NEEDED <<<"$dynamic")"
grep -q ' GNU_RELRO ' <<<"$programs" || fail "no GNU_RELRO program header"
grep -Eq '\(FLAGS\) +.*\bBIND_NOW\b' <<<"$dynamic" || fail "no BIND_NOW in the dynamic section"
grep -Eq '\(FLAGS_1\) +.*\bPIE\b' <<<"$dynamic" || fail "no PIE flag in the dynamic section"
stack=$(grep ' GNU_STACK ' <<<"$programs" || true)
[ -n "$stack" ] || fail "no GNU_STACK program header"
grep -q " RWE " <<<"$stack" && fail "the stack is executable"

if [ "$failures" -ne 0 ]; then
  printf '%s\n' "$header" "$programs" "$dynamic"
  exit 1
fi
