#!/usr/bin/env bash
# Two `make package` runs of one source give the same bytes: this build packed twice, its files
# given new times in between (as a rebuild gives them) and a second gone by, and every time in
# the package is SOURCE_DATE_EPOCH: the environment's, or else the last commit's.
build=$1
source=$2
source "$(dirname "$0")/../support/check_script.sh"

pack() {
  if ! cpack --config "$build/CPackConfig.cmake" -B "$work/$1" >"$work/log" 2>&1; then
    cat "$work/log"
    exit 1
  fi
  ls "$work/$1"/*.deb
}
first=$(pack first)
sleep 1.1
touch "$build/kestrum" "$build/kestrum.1.gz" "$build/changelog.gz"
second=$(pack second)
if ! cmp "$first" "$second"; then
  echo "FAIL: two packs of one build differ"
  exit 1
fi

expected=${SOURCE_DATE_EPOCH:-}
if [ -z "$expected" ] && [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
  expected=$(git -C "$source" log -1 --format=%ct)
fi
[ -n "$expected" ] || exit 0
# The files' times in the package; its members' follow from the same value.
data=$(dpkg-deb --fsys-tarfile "$first" | tar -tv --full-time --utc | awk '{ print $4 " " $5 }' |
  sort -u)
if [ "$data" != "$(TZ=UTC date -d "@$expected" '+%Y-%m-%d %H:%M:%S')" ]; then
  echo "FAIL: the package's files are dated $data, not $(date -u -d "@$expected")"
  exit 1
fi
