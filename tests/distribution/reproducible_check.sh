#!/usr/bin/env bash
# Builds the program with `make` from two copies of the source in two folders of different
# names and depths: both binaries, and the one the tests ran, are the same bytes, and none
# holds the name of the folder it was built in.
set -euo pipefail
source=$1
tested=$2
compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folders=("$work/a" "$work/another/folder/kestrum-copy")
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  tar -C "$source" --exclude=./build --exclude=./.git --exclude=./fuzz-corpus -cf - . |
    tar -C "$folder" -xf -
  # The build of a user's shell, not a part of this test run's make.
  if ! (cd "$folder" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL CXX="$compiler" make all \
    >"$work/log" 2>&1); then
    cat "$work/log"
    exit 1
  fi
done

sums=$(sha256sum "$tested" "${folders[0]}/build/release/kestrum" "${folders[1]}/build/release/kestrum")
echo "$sums"
if [ "$(awk '{ print $1 }' <<<"$sums" | sort -u | wc -l)" -ne 1 ]; then
  echo "FAIL: the builds differ"
  exit 1
fi
# The three are the same bytes, so one of them stands for all.
for folder in "$source" "${folders[@]}"; do
  if grep -qaF "$folder" "$tested"; then
    echo "FAIL: $tested holds the folder name $folder"
    exit 1
  fi
done
