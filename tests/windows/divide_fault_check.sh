#!/usr/bin/env bash
# The divide fault program under wine: run-time error 200 at the fault's own location, after
# what was written before it, and status 200.
# Usage: divide_fault_check.sh WINE_SCRIPT DIVIDE_FAULT_PROGRAM.exe
set -uo pipefail
expected='Dividing: Runtime error 200 at EDAD:01C4.'
out=$("$1" "$2" </dev/null)
status=$?
echo "$out (status $status)"
[ "$status" -eq 200 ] && [ "$out" = "$expected" ]
