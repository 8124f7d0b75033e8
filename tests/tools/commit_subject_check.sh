#!/bin/bash
# The commit-msg hook: a subject of 72 characters passes, one of 73 fails, merges' default
# subjects pass, and comment lines and leading blank lines are not the subject.
set -u
hook="$1/tools/hooks/commit-msg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect() {  # expect <0|1> <name> <message>
  printf '%b' "$3" > "$work/msg"
  "$hook" "$work/msg" 2> "$work/err"
  status=$?
  [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1 ($(cat "$work/err"))"
}

s72=$(printf 'x%.0s' $(seq 72))
expect 0 "72 characters" "$s72\n\nbody line that is longer than seventy-two characters is no subject at all\n"
expect 1 "73 characters" "${s72}y\n"
expect 0 "a merge's default subject" "Merge branch 'main' into issue22\n\n# Please enter a commit message\n"
expect 0 "comments and blank lines first" "# a comment line longer than seventy-two characters, which git strips out\n\nshort\n"
expect 0 "72 characters beyond ASCII" "$(printf 'é%.0s' $(seq 72))\n"
echo "ok"
