#!/usr/bin/env bash
# tools/with-sources.sh COMMAND...: runs COMMAND (clang-format, for `make format` and `make
# format-check`) on the C++ sources: the files git tracks, or, outside a git tree (an unpacked
# archive), every one under the source folder but the build folders and installed npm
# packages. Finding none is an error, never a clean check.
set -euo pipefail
cd "$(dirname "$0")/.."
list=$(mktemp)
trap 'rm -f "$list"' EXIT
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
  git ls-files -z '*.cpp' '*.h' >"$list"
else
  find . \( -path ./build -o -name node_modules -o -name .git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z >"$list"
fi
if [ ! -s "$list" ]; then
  echo "no C++ source found under $PWD" >&2
  exit 1
fi
xargs -0 "$@" <"$list"
