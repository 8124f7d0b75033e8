#!/usr/bin/env bash
# One step of `make check`, told in one line of at most 80 columns: what it does, its result and
# its time; the step's whole output goes to build/logs/NAME.log.
#   tools/check-step.sh begin | end
#   tools/check-step.sh [--tests BUILD_DIR | --fuzz BUILD_DIR] NAME TITLE COMMAND...
# --tests: a CTest run of BUILD_DIR; the line counts the tests, and each skipped test follows
# with its reason. --fuzz: a CTest run of the fuzz targets of BUILD_DIR, one line each, and
# under a failed one the file of each input it kept (a crash, leak or hang). When the step fails,
# the failing tests' output is printed in full (or, when no test failed, the whole log), since a
# CI run shows only what is printed, and the status is 1.
set -euo pipefail
cd "$(dirname "$0")/.."
logs=${KESTRUM_CHECK_LOGS:-build/logs}
# The dots run to this column, the result after them.
title_width=52

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f s", b - a }'; }
duration() {
  awk -v a="$1" -v b="$2" 'BEGIN { t = int(b - a + 0.5); printf "%d min %02d s", t / 60, t % 60 }'
}
line() { # TITLE RESULT TIME
  local dots
  dots=$(printf '%*s' $((title_width - ${#1})) '' | tr ' ' .)
  printf '%s %s %-6s %9s\n' "$1" "$dots" "$2" "$3"
}
# Text indented under a step's line, folded to 80 columns.
note() { fold -s -w 74 <<<"$1" | sed 's/^ */    /'; }

case "${1:-}" in
  begin)
    rm -rf "$logs"
    mkdir -p "$logs"
    now >"$logs/started"
    echo "make check: one line a step; each step's whole output is in $logs/"
    exit 0
    ;;
  end)
    echo "make check: passed in $(duration "$(cat "$logs/started")" "$(now)")"
    exit 0
    ;;
esac

kind=plain
tests=
case "$1" in
  --tests) kind=tests; tests=$2; shift 2 ;;
  --fuzz) kind=fuzz; tests=$2; shift 2 ;;
esac
name=$1
title=$2
shift 2
log=$logs/$name.log
mkdir -p "$logs"

start=$(now)
status=0
"$@" </dev/null >"$log" 2>&1 || status=$?
took=$(seconds "$start" "$(now)")

# CTest's result lines, as "index<TAB>name<TAB>result<TAB>seconds", result one of Passed,
# Skipped or the failure CTest names.
results() {
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#\([0-9]*\): \(.*[^ .]\) \.\.* *\(\*\*\*\)\{0,1\}\(.*[^ ]\)  *\([0-9.]*\) sec$/\1\t\2\t\4\t\5/p' \
    "$log"
}
# The output CTest kept of test INDEX (LastTest.log).
test_output() {
  awk -v index_="$1" '
    $0 ~ "^" index_ "/[0-9]+ Testing: " { found = 1; next }
    found && /^[0-9]+\/[0-9]+ Testing: / { exit }
    found && /^<end of output>$/ { exit }
    on { print }
    found && /^Output:$/ { on = 1; getline }' "$tests/Testing/Temporary/LastTest.log"
}
# Why test INDEX was skipped: the message of GoogleTest's skip, or else its last line of output.
skip_reason() {
  local output reason
  output=$(test_output "$1")
  reason=$(awk '/: Skipped$/ { on = 1; next } /^\[  SKIPPED \]/ { on = 0 } on && NF' <<<"$output" |
    paste -sd ' ' -)
  [ -n "$reason" ] || reason=$(grep -v '^[[:space:]]*$' <<<"$output" | tail -n 1)
  echo "${reason:-no reason given}"
}

verdict=FAILED
[ "$status" -ne 0 ] || verdict=ok
case "$kind" in
  plain)
    line "$title" "$verdict" "$took"
    ;;
  tests)
    all=$(results | wc -l)
    skipped=$(results | awk -F '\t' '$3 == "Skipped"' | wc -l)
    summary="$all tests"
    [ "$skipped" -eq 0 ] || summary="$summary, $skipped skipped"
    line "$title ($summary)" "$verdict" "$took"
    results | awk -F '\t' '$3 == "Skipped" { print $1 "\t" $2 }' |
      while IFS=$'\t' read -r index test; do
        echo "  skipped $test"
        note "  $(skip_reason "$index")"
      done
    ;;
  fuzz)
    line "$title" "$verdict" "$took"
    results | while IFS=$'\t' read -r index target result time; do
      runs=$(test_output "$index" | sed -n 's/^stat::number_of_executed_units: *//p' | tail -n 1)
      [ "$result" = Passed ] && result=ok
      line "  $target${runs:+ ($runs runs)}" "$result" "$(seconds 0 "$time")"
      # libFuzzer's own words for a kept input; the folder and the file on lines of their own,
      # since the two together are wider than a line.
      test_output "$index" | sed -n 's/^.*Test unit written to //p' | while read -r file; do
        echo "    its input, in $(dirname "${file#"$PWD"/}")/:"
        echo "      $(basename "$file")"
      done
    done
    ;;
esac
[ "$status" -eq 0 ] && exit 0

failed=$( [ -z "$tests" ] || results | awk -F '\t' '$3 != "Passed" && $3 != "Skipped"')
if [ -n "$failed" ]; then
  while IFS=$'\t' read -r index test result _; do
    echo
    echo "==== $test: $result; its output:"
    test_output "$index"
  done <<<"$failed"
  echo
  echo "==== CTest's summary"
  sed -n '/% tests passed, /,/^Errors while running CTest/p' "$log" | sed '/^Errors while/d'
else
  echo
  echo "==== $log"
  cat "$log"
fi
echo "make check: failed at \"$title\""
echo "the whole output of that step: $log"
exit 1
