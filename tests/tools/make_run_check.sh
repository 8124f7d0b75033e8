#!/usr/bin/env bash
# `make run` tells how the program ended in one line of its own, never as make's error, and
# make itself succeeds: a stand-in for the program ends each way, also by the break and quit
# keys on a pseudo-terminal, which reach the program alone.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

cat >"$work/kestrum" <<'STANDIN'
#!/bin/sh
case "$STANDIN_END" in
  signal) kill -USR1 $$ ;;
  break) trap 'exit 255' INT QUIT; : >"$STANDIN_STARTED"; while :; do sleep 0.05; done ;;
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

# The break and quit keys on a terminal reach the program alone, a foreground job of its own:
# make tells how it ended and succeeds, and the shell goes on to the next command.
# key | its byte
keys=(
  "Ctrl-C|\\003"
  "Ctrl-\\|\\034"
)
for key in "${keys[@]}"; do
  name=${key%%|*}
  byte=${key#*|}
  export STANDIN_END=break STANDIN_STARTED=$work/started
  rm -f "$STANDIN_STARTED"
  {
    timeout 30 sh -c 'while [ ! -e "$STANDIN_STARTED" ]; do sleep 0.05; done' || true
    printf "$byte"
    # The input stays open until the shell's last line is out, however long a loaded machine
    # takes.
    timeout 30 sh -c 'until grep -q "^next" "$0"; do sleep 0.05; done' "$work/terminal" || true
  } | timeout 60 script -qec "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL sh -c \"make -s -C '$source' \
    -o all run RELEASE='$work'; echo next \\\$?\"" /dev/null >"$work/terminal" 2>&1 || true
  grep -q 'kestrum ended with status 255' "$work/terminal" ||
    fail "$name: $(cat -v "$work/terminal")"
  grep -q 'make: \*\*\*' "$work/terminal" && fail "$name: make reports an error"
  grep -q '^next 0' "$work/terminal" || fail "$name: the next command: $(cat -v "$work/terminal")"
done

[ "$failures" -eq 0 ]
