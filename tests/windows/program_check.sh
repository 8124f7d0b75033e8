#!/usr/bin/env bash
# The Windows program and its zip: a PE32+ console program for x86-64 that imports only system
# libraries, with ASLR (high-entropy), NX, relocations to move it by and no time stamp; the zip
# holds the same program, the licence and the README, and nothing else.
# Usage: program_check.sh WINDOWS_DIR VERSION
set -euo pipefail
dir=$1 version=$2
program=$dir/kestrum.exe
zip=$dir/kestrum-$version-windows-x86_64.zip
for f in "$program" "$zip"; do
  [ -f "$f" ] || { echo "FAIL: no $f: run 'make windows' first"; exit 1; }
done
fail() { echo "FAIL: $*"; exit 1; }

file -b "$program" | grep -q '^PE32+ executable (console) x86-64' ||
  fail "not a PE32+ console program for x86-64: $(file -b "$program")"
headers=$(x86_64-w64-mingw32-objdump -p "$program")
for characteristic in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  grep -qw "$characteristic" <<<"$headers" || fail "no $characteristic"
done
grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' <<<"$headers" ||
  fail "a time stamp in the header: $(grep '^Time/Date' <<<"$headers")"
x86_64-w64-mingw32-objdump -h "$program" | grep -qw '\.reloc' || fail "no relocations (.reloc)"
# The system's own libraries only: no C++ run time, no thread library, no compiler library.
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
while read -r library; do
  case "$library" in
    kernel32.dll | advapi32.dll | msvcrt.dll | user32.dll | ntdll.dll) ;;
    *) fail "imports $library, not a system library" ;;
  esac
done <<<"$imports"

members=$(python3 -c '
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    print(info.filename)
' "$zip")
expected="kestrum-$version-windows-x86_64/kestrum.exe
kestrum-$version-windows-x86_64/LICENSE.txt
kestrum-$version-windows-x86_64/README.txt"
[ "$members" = "$expected" ] || fail "the zip holds: $members"
python3 -c '
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
sys.exit(archive.read(sys.argv[2]) != open(sys.argv[3], "rb").read())
' "$zip" "kestrum-$version-windows-x86_64/kestrum.exe" "$program" ||
  fail "the zip's program is not build/windows/kestrum.exe"
echo "PE32+ console program, ASLR, NX, no time stamp; the zip holds it with LICENSE and README"
