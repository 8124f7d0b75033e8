#!/usr/bin/env bash
# `make run` tells how the program ended in one line of its own, never as make's error, and
# make itself succeeds: a stand-in for the program ends each way, also by the break key and the
# quit key on a pseudo-terminal, which reach the program alone.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

cat >"$work/kestrum" <<'STANDIN'
#!/bin/sh
case "$STANDIN_END" in
  signal) kill -USR1 $$ ;;
  break) trap 'exit 255' INT QUIT; : >"$STANDIN_STARTED"; while :; do sleep 0.05; done ;;
  stop) : >"$STANDIN_STARTED"; until [ -e "$STANDIN_GO" ]; do sleep 0.05; done; exit 7 ;;
  *) exit "$STANDIN_END" ;;
esac
STANDIN
chmod +x "$work/kestrum"
# The run target alone (-o all: the build is not this test's), on the stand-in.
run() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source" -o all run RELEASE="$work"; }

# end of the stand-in | what make prints (empty: nothing)
cases=(
  "0|"
  "106|kestrum ended with status 106"
  "200|kestrum ended with status 200"
  "255|kestrum ended with status 255"
  "signal|kestrum ended by signal USR1"
)
for case in "${cases[@]}"; do
  end=${case%%|*}
  expected=${case#*|}
  status=0
  STANDIN_END=$end run >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "$end: make ended with $status: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$end: on standard output: $(cat "$work/out")"
  grep -q 'make: \*\*\*' "$work/err" && fail "$end: make reports an error: $(cat "$work/err")"
  last=$(tail -n 1 "$work/err")
  if [ -z "$expected" ]; then
    [ ! -s "$work/err" ] || fail "$end: printed $(cat "$work/err")"
  elif [ "$last" != "$expected" ]; then
    fail "$end: the last line is '$last', not '$expected'"
  fi
done

# Ctrl-C and Ctrl-\ on a terminal reach the program alone, a foreground job of its own: make
# tells how it ended and succeeds, as does the command line after it.
export STANDIN_END=break STANDIN_STARTED=$work/started
for key in '\003' '\034'; do
  rm -f "$STANDIN_STARTED"
  status=0
  {
    timeout 30 sh -c 'while [ ! -e "$STANDIN_STARTED" ]; do sleep 0.05; done' || true
    printf "$key"
    # The input stays open until make's line is out, however long a loaded machine takes.
    timeout 30 sh -c 'until grep -q "^make ended" "$0"; do sleep 0.05; done' "$work/terminal" ||
      true
  } | timeout 60 script -qec "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C '$source' -o all \
    run RELEASE='$work'; echo make ended with \$?" /dev/null >"$work/terminal" 2>&1 || status=$?
  grep -q 'kestrum ended with status 255' "$work/terminal" ||
    fail "the key $key: $(cat -v "$work/terminal")"
  grep -q 'make: \*\*\*' "$work/terminal" && fail "the key $key: make reports an error"
  grep -q '^make ended with 0' "$work/terminal" ||
    fail "the key $key: make did not succeed: $(cat -v "$work/terminal")"
done

# Ctrl-Z at an interactive shell stops the program and make with it; fg brings both back, and
# the program's end is told as ever.
export STANDIN_END=stop STANDIN_GO=$work/go
rm -f "$STANDIN_STARTED"
wait_for() { timeout 30 sh -c 'until grep -q "$1" "$0"; do sleep 0.05; done' "$work/terminal" "$1"; }
{
  printf 'env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C %s -o all run RELEASE=%s\n' \
    "'$source'" "'$work'"
  timeout 30 sh -c 'while [ ! -e "$STANDIN_STARTED" ]; do sleep 0.05; done' || true
  printf '\032'
  wait_for 'Stopped' || true
  : >"$STANDIN_GO"
  printf 'fg; echo fg ended with $?\n'
  wait_for '^fg ended' || true
  printf 'exit\n'
} | timeout 60 script -qec "bash --norc --noprofile -i" /dev/null >"$work/terminal" 2>&1 || true
grep -q 'Stopped' "$work/terminal" || fail "Ctrl-Z stopped nothing: $(cat -v "$work/terminal")"
grep -q 'kestrum ended with status 7' "$work/terminal" ||
  fail "after fg, the program's end untold: $(cat -v "$work/terminal")"
grep -q '^fg ended with 0' "$work/terminal" ||
  fail "after fg, make did not succeed: $(cat -v "$work/terminal")"

[ "$failures" -eq 0 ]
