#!/usr/bin/env bash
# Configures a preset's build folder (build/PRESET) for make: tools/configure.sh PRESET [cmake
# arguments...]. CXX, where set, names the compiler (the fuzz build takes it only when it is a
# clang, for libFuzzer). CMake keeps the compiler a folder was first configured with, so when
# the compiler asked for is not that one (another CXX, or none after one), or that compiler is
# gone, the folder is configured again from scratch, with a one-line note. A compiler older than
# the build accepts (CMakeLists.txt) is refused first, with the folder left as it was; one that
# CMake refuses otherwise (one that compiles nothing) leaves it as it was too: the old folder
# waits aside until the new configure has succeeded, and comes back when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: $0 PRESET [cmake arguments...]}
shift
folder=build/$preset
# The CXX the folder was configured with, empty for the preset's own compiler.
record=$folder/kestrum-cxx.txt

wanted=${CXX:-}
if [ -n "$wanted" ]; then
  if ! command -v "$wanted" >/dev/null; then
    echo "CXX=$wanted: no such compiler on PATH" >&2
    exit 1
  fi
  if [ "$preset" = fuzz ] && ! "$wanted" --version 2>/dev/null | grep -q clang; then
    wanted=
  fi
fi

# The oldest compilers the build takes, as CMakeLists.txt's gate has them; the web build's is
# emscripten's own.
min_gxx=11
min_clang=16
if [ -n "$wanted" ] && [ "$preset" != web ]; then
  major=$("$wanted" -dumpversion 2>/dev/null | cut -d. -f1)
  if "$wanted" --version 2>/dev/null | grep -q clang; then
    name=clang least=$min_clang
  else
    name=g++ least=$min_gxx
  fi
  if ! [ "${major:-0}" -ge "$least" ] 2>/dev/null; then
    echo "CXX=$wanted: $name ${major:-of an unknown version} is too old (g++ $min_gxx or later," \
      "or clang $min_clang or later); $folder is left as it was" >&2
    exit 1
  fi
fi

cache=$folder/CMakeCache.txt
# Where the folder waits while it is configured again; empty when it is not.
kept=
# Whether this run makes the folder, so that a failed first configure leaves none behind (a
# folder with a cache but no record would be taken for one of the default compiler's).
made=
[ -e "$folder" ] || made=yes
if [ -f "$cache" ]; then
  had=$(cat "$record" 2>/dev/null || true)
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  reason=
  default="the default"
  if [ "$had" != "$wanted" ]; then
    reason="its compiler was ${had:-$default}, now ${wanted:-$default}"
  elif [ -n "$compiler" ] && ! command -v "$compiler" >/dev/null; then
    reason="its compiler $compiler is gone"
  fi
  if [ -n "$reason" ]; then
    kept=$folder.kept
    rm -rf "$kept"
    mv "$folder" "$kept"
  fi
fi

# On a failed or interrupted configure, the folder as it was before.
put_back() {
  local status=$?
  [ "$status" -ne 0 ] || return 0
  if [ -n "$kept" ]; then
    rm -rf "$folder"
    mv "$kept" "$folder"
    echo "$folder: left as it was, for ${had:-the default compiler};" \
      "${wanted:-the default compiler} was refused" >&2
  elif [ -n "$made" ]; then
    rm -rf "$folder"
  fi
}
trap put_back EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

arguments=()
[ -z "$wanted" ] || arguments+=(-DCMAKE_CXX_COMPILER="$wanted")
cmake --preset "$preset" "${arguments[@]}" "$@" >/dev/null
printf '%s\n' "$wanted" >"$record"
if [ -n "$kept" ]; then
  rm -rf "$kept"
  echo "$folder: configured again from scratch: $reason" >&2
fi
