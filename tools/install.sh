#!/usr/bin/env bash
# `make install` and `make uninstall`: tools/install.sh install|uninstall BUILD_DIR PREFIX, with
# DESTDIR from the environment. Install puts the stripped program and its manual page under
# $DESTDIR$PREFIX and notes in BUILD_DIR the folders it had to make there; uninstall, which
# needs no build, removes exactly the files that install puts there and those folders, once
# empty, and says what it removed or that nothing was installed.
set -euo pipefail

action=${1:?usage: $0 install|uninstall BUILD_DIR PREFIX}
build=${2:?usage: $0 install|uninstall BUILD_DIR PREFIX}
prefix=${3:?usage: $0 install|uninstall BUILD_DIR PREFIX}
destdir=${DESTDIR:-}
root=$destdir$prefix

# What an install puts under the prefix (tests/install_check.cmake checks that it is all), and
# the folders that hold it, the deepest first.
files=(bin/kestrum share/man/man1/kestrum.1.gz)
folders=(share/man/man1 share/man share bin)
# The folders an install made, one full path a line, kept for the uninstall.
record=$build/kestrum-install-folders.txt

# The folders an install may make, the deepest first: those under the prefix, then the prefix
# and the folders above it.
candidates() {
  local folder path=$root
  for folder in "${folders[@]}"; do
    echo "$root/$folder"
  done
  while [ -n "$path" ] && [ "$path" != / ] && [ "$path" != . ]; do
    echo "$path"
    path=$(dirname "$path")
  done
}

install_into() {
  DESTDIR="$1" cmake --install "$build" --prefix "$prefix" --component program --strip
}

case "$action" in
  install)
    made=()
    while IFS= read -r folder; do
      [ -d "$folder" ] || made+=("$folder")
    done < <(candidates)
    install_into "$destdir"
    if [ "${#made[@]}" -gt 0 ]; then
      printf '%s\n' "${made[@]}" >>"$record"
    fi
    ;;
  uninstall)
    removed=0
    for file in "${files[@]}"; do
      target=$root/$file
      if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f "$target"
        echo "-- Removed: $target"
        removed=$((removed + 1))
      fi
    done
    if [ -f "$record" ]; then
      while IFS= read -r target; do
        if grep -qxF "$target" "$record" && [ -d "$target" ] && [ -z "$(ls -A "$target")" ]; then
          rmdir "$target"
          echo "-- Removed the folder install made: $target"
        fi
      done < <(candidates)
      # Those folders are no longer the install's to remove.
      grep -vxF -f <(candidates) "$record" >"$record.new" || true
      mv "$record.new" "$record"
      [ -s "$record" ] || rm -f "$record"
    fi
    if [ "$removed" -eq 0 ]; then
      echo "-- Nothing to remove: kestrum is not installed under $root"
    fi
    ;;
  *)
    echo "usage: $0 install|uninstall BUILD_DIR PREFIX" >&2
    exit 2
    ;;
esac
