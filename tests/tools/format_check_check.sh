#!/usr/bin/env bash
# `make format-check` outside a git tree (an unpacked archive) checks the files there: clean
# sources pass, a badly formatted one fails by name, and no source at all is a failure.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

copy_source "$source"
check() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$copy" format-check >"$work/log" 2>&1; }

check || fail "the clean sources: $(cat "$work/log")"
printf 'int  main( ) {return 0;}\n' >"$copy/src/app/badly_formatted.cpp"
if check; then
  fail "a badly formatted file passed"
elif ! grep -q 'badly_formatted.cpp' "$work/log"; then
  fail "the failure does not name the file: $(cat "$work/log")"
fi
find "$copy" -name '*.cpp' -delete -o -name '*.h' -delete
check && fail "no source at all passed: $(cat "$work/log")"

[ "$failures" -eq 0 ]
