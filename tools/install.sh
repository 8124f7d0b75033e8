#!/usr/bin/env bash
# `make install` and `make uninstall`: tools/install.sh install BUILD_DIR PREFIX, and
# tools/install.sh uninstall PREFIX, with DESTDIR from the environment. Install puts the stripped
# program and its manual page under $DESTDIR$PREFIX, and a record of what it put there: every
# file, and every folder it had to make. Uninstall needs no build: it removes what the record
# names, the folders once they are empty, and says what it removed, or that there was nothing.
set -euo pipefail

usage="usage: $0 install BUILD_DIR PREFIX | uninstall PREFIX"
action=${1:?$usage}
destdir=${DESTDIR:-}
# The record of an install, under the prefix: "folder PATH" for each folder it made, outermost
# first, and "file PATH" for each file, installed paths without DESTDIR.
record_folder=share/kestrum
record_name=installed.txt
# What an install before the record existed put in place, removed when there is no record.
unrecorded_files=(bin/kestrum share/man/man1/kestrum.1.gz)

install_into() { # DESTDIR BUILD PREFIX
  DESTDIR="$1" cmake --install "$2" --prefix "$3" --component program --strip
}

# The folders above PATH (an installed path) that do not exist yet under DESTDIR, outermost
# first.
missing_folders() { # PATH
  local folder=$1 found=()
  while folder=$(dirname "$folder"); [ "$folder" != / ] && [ ! -d "$destdir$folder" ]; do
    found=("$folder" "${found[@]}")
  done
  [ ${#found[@]} -eq 0 ] || printf '%s\n' "${found[@]}"
}

case "$action" in
  install)
    build=${2:?$usage}
    prefix=${3:?$usage}
    # The files an install puts in place, from an install into a scratch folder, the record
    # too; then the folders that the real install will make for them, outermost first.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    install_into "$scratch" "$build" "$prefix" >/dev/null
    record=$prefix/$record_folder/$record_name
    mapfile -t files < <(cd "$scratch" && find . ! -type d | sed 's|^\.||' | sort)
    files+=("$record")
    folders=()
    for file in "${files[@]}"; do
      while IFS= read -r folder; do
        [[ " ${folders[*]} " == *" $folder "* ]] || folders+=("$folder")
      done < <(missing_folders "$file")
    done
    install_into "$destdir" "$build" "$prefix"
    mkdir -p "$destdir$(dirname "$record")"
    {
      for folder in "${folders[@]}"; do echo "folder $folder"; done
      for file in "${files[@]}"; do echo "file $file"; done
    } >"$destdir$record"
    echo "-- Installing: $destdir$record (what uninstall removes)"
    ;;
  uninstall)
    prefix=${2:?$usage}
    record=$destdir$prefix/$record_folder/$record_name
    files=()
    folders=()
    if [ -f "$record" ]; then
      while read -r kind path; do
        case "$kind" in
          file) files+=("$path") ;;
          folder) folders+=("$path") ;;
        esac
      done <"$record"
    else
      for file in "${unrecorded_files[@]}"; do files+=("$prefix/$file"); done
    fi
    removed=0
    for file in "${files[@]}"; do
      target=$destdir$file
      if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f "$target"
        echo "-- Removed: $target"
        removed=$((removed + 1))
      fi
    done
    # Innermost first; a folder that holds something else now stays, and is named.
    for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
      target=$destdir${folders[i]}
      [ -d "$target" ] || continue
      if rmdir "$target" 2>/dev/null; then
        echo "-- Removed: $target/"
        removed=$((removed + 1))
      else
        echo "-- Kept: $target/ (it holds other files)"
      fi
    done
    [ "$removed" -gt 0 ] || echo "-- Nothing to remove: Kestrum is not installed in $destdir$prefix"
    ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
