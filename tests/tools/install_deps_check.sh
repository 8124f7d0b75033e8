#!/usr/bin/env bash
# tools/install-deps.sh waits for the package manager's lock while another program holds it,
# with one line saying so, and no longer than its bound: run as root with apt-get, here stand-ins
# for id, dpkg-query and apt-get, and a lock file of the test's own that flock holds.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

mkdir -p "$work/bin"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
# No package is installed, so every one is to be installed.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$work/apt-calls" >"$work/bin/apt-get"
chmod +x "$work/bin/"*
lock=$work/lock
: >"$lock"
deps() {
  rm -f "$work/apt-calls"
  PATH=$work/bin:$PATH KESTRUM_APT_LOCKS=$work/no-such-lock:$lock KESTRUM_APT_LOCK_WAIT=$1 \
    timeout 60 bash "$source/tools/install-deps.sh" bench >"$work/out" 2>&1
}
waiting() { grep -c "^Waiting for the package manager's lock, held by" "$work/out" || true; }
# Holds the lock for SECONDS in the background, once flock has taken it: one process, the
# sleep, holds it, so that ending that process frees it.
hold() {
  (
    exec 9>"$lock"
    flock 9
    : >"$work/held"
    exec sleep "$1"
  ) &
  holder=$!
  timeout 10 sh -c "until [ -e '$work/held' ]; do sleep 0.05; done"
  rm -f "$work/held"
}

# A free lock: no waiting, and apt-get told how long to wait should the lock be taken meanwhile.
deps 5 || fail "a free lock: $(cat "$work/out")"
[ "$(waiting)" -eq 0 ] || fail "a free lock: waited: $(cat "$work/out")"
grep -q '^apt-get -o DPkg::Lock::Timeout=5 install -y ' "$work/apt-calls" ||
  fail "a free lock: apt-get was called as: $(cat "$work/apt-calls")"

# A lock held for two seconds: one line, then the install once it is free.
hold 2
deps 30 || fail "a lock held for a while: $(cat "$work/out")"
[ "$(waiting)" -eq 1 ] || fail "a lock held for a while: $(cat "$work/out")"
grep -q ' install -y ' "$work/apt-calls" 2>/dev/null ||
  fail "a lock held for a while: no install after it"
wait "$holder"

# A lock held beyond the bound: a line that says so, a failure, and no apt-get.
hold 30
status=0
deps 1 || status=$?
[ "$status" -eq 1 ] || fail "a lock held too long: status $status: $(cat "$work/out")"
grep -q "^The package manager's lock is still held by .* after 1 s" "$work/out" ||
  fail "a lock held too long: $(cat "$work/out")"
[ ! -e "$work/apt-calls" ] || fail "a lock held too long: apt-get ran: $(cat "$work/apt-calls")"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

[ "$failures" -eq 0 ]
