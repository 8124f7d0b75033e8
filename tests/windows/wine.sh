#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own wine prefix (build/wine, or
# KESTRUM_WINE_PREFIX): wine.sh PROGRAM [ARGUMENTS...]. The prefix is made on first use, with
# the crash debugger off (a fault ends the program with its status, as on Windows without a
# debugger) and no mono or gecko installer, and warmed with `cmd /c exit`: a cold prefix takes
# seconds. The prefix's wine server is started here, with its output and its services' on
# /dev/null, and kept for a minute after its last program: one that a program started would
# hold that program's output pipes open until the server ends. `wine.sh
# --end` ends the prefix's wine server, that one only.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${KESTRUM_WINE_PREFIX:-$(cd "$here/../.." && pwd)/build/wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# No window: the console is the terminal's, or none.
unset DISPLAY WAYLAND_DISPLAY
server_persists_s=60

if [ "${1:-}" = --end ]; then
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  exit 0
fi

ready=$WINEPREFIX/kestrum-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Only one maker at a time: tests that start together wait for the first.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$ready" ]; then
    wineserver -p"$server_persists_s" </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
      </dev/null >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1
    touch "$ready"
  fi
  flock -u 9
  exec 9>&-
fi
# A server that starts here is warmed at once, its services' output on /dev/null too; one that
# runs already refuses to start again.
if wineserver -p"$server_persists_s" </dev/null >/dev/null 2>&1; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"
