#!/usr/bin/env bash
# `make install` and `make uninstall`: tools/install.sh install|uninstall BUILD_DIR PREFIX, with
# DESTDIR from the environment. Install puts the stripped program and its manual page under
# $DESTDIR$PREFIX; uninstall removes exactly the files that install puts there, the list taken
# from an install of the same build into a scratch folder.
set -euo pipefail

action=${1:?usage: $0 install|uninstall BUILD_DIR PREFIX}
build=${2:?usage: $0 install|uninstall BUILD_DIR PREFIX}
prefix=${3:?usage: $0 install|uninstall BUILD_DIR PREFIX}
destdir=${DESTDIR:-}

install_into() {
  DESTDIR="$1" cmake --install "$build" --prefix "$prefix" --component program --strip
}

case "$action" in
  install)
    install_into "$destdir"
    ;;
  uninstall)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    install_into "$scratch" >/dev/null
    (cd "$scratch" && find . ! -type d) | while IFS= read -r file; do
      target="$destdir${file#.}"
      if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f "$target"
        echo "-- Removed: $target"
      fi
    done
    ;;
  *)
    echo "usage: $0 install|uninstall BUILD_DIR PREFIX" >&2
    exit 2
    ;;
esac
