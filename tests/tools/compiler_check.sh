#!/usr/bin/env bash
# CXX names the compiler of `make`'s build, and a build folder follows a change of it: in a copy
# of the source, a build with this build's compiler, then one with CXX naming another, then one
# without CXX again; each change configures the folder again with a one-line note, a CXX that
# names no compiler says so in one line, and one too old, or one that CMake refuses, is refused
# with the folder kept.
source=$1
tested=$2
source "$(dirname "$0")/../support/check_script.sh"

copy_source "$source"
build() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$copy" "$@" all >"$work/log" 2>&1; }
compiler() { sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$copy/build/release/CMakeCache.txt"; }
note() { grep '^build/release: configured again' "$work/log" || true; }

# The other compiler: clang where this build is g++'s, g++ where it is clang's.
if "$tested" --version | grep -q clang; then other=g++; else other=clang++-16; fi
command -v "$other" >/dev/null || { echo "no $other here to change to"; exit 1; }

build || fail "the first build: $(cat "$work/log")"
[ -z "$(note)" ] || fail "a first build noted a change: $(note)"
default=$(compiler)

CXX=$other build || fail "the build with CXX=$other: $(cat "$work/log")"
[ "$(compiler)" = "$(command -v "$other")" ] || fail "CXX=$other built with $(compiler)"
[ -n "$(note)" ] || fail "no note for the change to $other: $(cat "$work/log")"
[ "$(note | wc -l)" -eq 1 ] || fail "more than one line of note: $(note)"
[ -x "$copy/build/release/kestrum" ] || fail "CXX=$other built no program"

build || fail "the build back without CXX: $(cat "$work/log")"
[ "$(compiler)" = "$default" ] || fail "without CXX again, it built with $(compiler)"
[ -n "$(note)" ] || fail "no note for the change back: $(cat "$work/log")"

build || fail "a build with nothing changed: $(cat "$work/log")"
[ -z "$(note)" ] || fail "a build with nothing changed noted a change: $(note)"

# A compiler too old for the build is refused before anything is removed: the folder keeps its
# program, and a plain build after the refusal works as before.
if command -v clang++-14 >/dev/null; then
  if CXX=clang++-14 build; then
    fail "CXX=clang++-14 built"
  elif ! grep -q '^CXX=clang++-14: clang 14 is too old' "$work/log"; then
    fail "CXX=clang++-14 was not refused plainly: $(cat "$work/log")"
  fi
  [ -x "$copy/build/release/kestrum" ] || fail "the refusal removed the build folder"
  build || fail "a plain build after the refusal: $(cat "$work/log")"
  [ -z "$(note)" ] || fail "a plain build after the refusal noted a change: $(note)"
fi

# A compiler of a version the build takes that CMake still refuses (here one that compiles
# nothing) leaves the folder as it was too, and the next build without CXX goes on from it.
broken=$work/broken-c++
cat >"$broken" <<'BROKEN'
#!/bin/sh
case "$1" in
  -dumpversion) echo 12 ;;
  --version) echo "c++ 12" ;;
  *) exit 1 ;;
esac
BROKEN
chmod +x "$broken"
program=$(stat -c %Y "$copy/build/release/kestrum")
if CXX=$broken build; then
  fail "CXX=$broken built"
else
  grep -q "^build/release: left as it was, for the default compiler; $broken was refused$" \
    "$work/log" || fail "no line for the refused compiler: $(cat "$work/log")"
  [ -z "$(note)" ] || fail "a refused compiler noted a change: $(note)"
fi
[ "$(compiler)" = "$default" ] || fail "after the refused compiler, the folder has $(compiler)"
[ "$(stat -c %Y "$copy/build/release/kestrum" 2>/dev/null)" = "$program" ] ||
  fail "the refused compiler touched the program"
[ ! -e "$copy/build/release.kept" ] || fail "the folder set aside is left behind"
build || fail "the build after the refused compiler: $(cat "$work/log")"
[ -z "$(note)" ] || fail "the build after the refused compiler noted a change: $(note)"
# A first configure that is refused leaves no folder to be taken for the default compiler's.
(cd "$copy" && CXX=$broken tools/configure.sh bench) >"$work/log" 2>&1 &&
  fail "CXX=$broken configured the bench build"
[ ! -e "$copy/build/bench" ] || fail "a refused first configure left build/bench"

# A preset that names its compiler without a path (the check build's g++) keeps its folder.
(cd "$copy" && for _ in 1 2 3; do tools/configure.sh check; done) >"$work/log" 2>&1 ||
  fail "configuring the check build: $(cat "$work/log")"
grep -q 'configured again' "$work/log" &&
  fail "the check build was configured again: $(cat "$work/log")"

# On make's command line too; a name that is no compiler is said plainly.
if build CXX=no-such-compiler; then
  fail "CXX=no-such-compiler built"
elif ! grep -q '^CXX=no-such-compiler: no such compiler on PATH$' "$work/log"; then
  fail "CXX=no-such-compiler: $(cat "$work/log")"
fi

[ "$failures" -eq 0 ]
