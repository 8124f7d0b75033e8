#!/usr/bin/env bash
# Builds the Windows program and zip from two copies of the source in two folders of different
# names and depths: both programs, and the one the tests ran, are the same bytes, the two zips
# are too, and neither program holds the name of the folder it was built in.
# Usage: reproducible_check.sh SOURCE_DIR TESTED_PROGRAM VERSION
set -euo pipefail
source=$1 tested=$2 version=$3
[ -f "$tested" ] || { echo "FAIL: no $tested: run 'make windows' first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zip_name=kestrum-$version-windows-x86_64.zip
# The zip's times are the last commit's, which a copy without .git cannot read: both copies
# are given the same.
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

folders=("$work/a" "$work/another/folder/kestrum-copy")
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  tar -C "$source" --exclude=./build --exclude=./.git --exclude=./fuzz-corpus -cf - . |
    tar -C "$folder" -xf -
  if ! (cd "$folder" && cmake --preset windows -DKESTRUM_TESTS=OFF >"$work/log" 2>&1 &&
    cmake --build --preset windows --target windows_zip >>"$work/log" 2>&1); then
    cat "$work/log"
    exit 1
  fi
done

sums=$(sha256sum "$tested" "${folders[0]}/build/windows/kestrum.exe" \
  "${folders[1]}/build/windows/kestrum.exe")
echo "$sums"
[ "$(awk '{ print $1 }' <<<"$sums" | sort -u | wc -l)" -eq 1 ] || { echo "FAIL: the programs differ"; exit 1; }
zips=$(sha256sum "${folders[0]}/build/windows/$zip_name" "${folders[1]}/build/windows/$zip_name")
echo "$zips"
[ "$(awk '{ print $1 }' <<<"$zips" | sort -u | wc -l)" -eq 1 ] || { echo "FAIL: the zips differ"; exit 1; }
for folder in "$source" "${folders[@]}"; do
  if grep -qaF "$folder" "$tested"; then
    echo "FAIL: $tested holds the folder name $folder"
    exit 1
  fi
done
