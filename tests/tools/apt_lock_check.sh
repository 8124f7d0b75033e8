#!/usr/bin/env bash
# The package installs of `make check` wait while another package manager holds the lock, with
# one line saying so, and try again; a lock that stays held, or any other failure, fails. A
# stand-in apt-get on PATH says what apt-get says while the lock is held, a given number of
# times.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STANDIN'
#!/bin/sh
count=$(cat "$STANDIN_COUNT" 2>/dev/null || echo 0)
echo $((count + 1)) >"$STANDIN_COUNT"
if [ "$count" -lt "$STANDIN_HELD" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
[ "$STANDIN_OTHER" = fail ] && { echo "E: Unable to locate package nosuch" >&2; exit 100; }
echo "installed $*"
STANDIN
chmod +x "$work/bin/apt-get"

try() {
  rm -f "$work/count"
  (
    export PATH="$work/bin:$PATH" STANDIN_COUNT="$work/count" STANDIN_HELD="$1" STANDIN_OTHER="${2:-}"
    export APT_LOCK_WAIT_SECONDS="${3:-30}" APT_LOCK_RETRY_SECONDS=0
    source "$source/tools/apt-get-waiting.sh"
    apt_get install -y pkg
  ) >"$work/out" 2>&1
}

try 2 || fail "a lock held twice: $(cat "$work/out")"
[ "$(grep -c '^Waiting for the package manager' "$work/out")" -eq 1 ] ||
  fail "not one line of waiting: $(cat "$work/out")"
grep -q 'Could not get lock' "$work/out" && fail "the lock's complaint shown: $(cat "$work/out")"
grep -q '^installed install -y pkg$' "$work/out" || fail "not installed in the end: $(cat "$work/out")"
[ "$(cat "$work/count")" -eq 3 ] || fail "$(cat "$work/count") tries, not 3"

try 0 || fail "no lock held: $(cat "$work/out")"
grep -q '^Waiting' "$work/out" && fail "waited with no lock held: $(cat "$work/out")"

try 0 fail && fail "another failure succeeded"
[ "$(cat "$work/count")" -eq 1 ] || fail "another failure was tried $(cat "$work/count") times"
grep -q 'Unable to locate package' "$work/out" || fail "another failure not shown: $(cat "$work/out")"

try 1000000 "" 0 && fail "a lock that stays held succeeded"
grep -q "lock is still held after 0 seconds" "$work/out" ||
  fail "a lock that stays held was not named: $(cat "$work/out")"

[ "$failures" -eq 0 ]
