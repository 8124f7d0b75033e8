#!/usr/bin/env bash
# The fuzz build's tests run each target for the fuzz time it was configured with, and CTest's
# time limit for each is that time and a margin for start-up and the end, however long the time:
# configured for today's short time, for a quarter and half an hour, and for a day, in a scratch
# folder (configuring only, no build). A fuzz time that is no whole number of seconds is refused
# with a message that names it.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

build=$work/fuzz
configure() {
  (cd "$source" && cmake --preset fuzz -B "$build" "$@") >"$work/log" 2>&1
}
# "name<TAB>fuzz seconds<TAB>limit seconds" for each fuzz test, from the file CTest reads; a
# test without a limit of its own has none.
tests() {
  local file=$build/fuzz/CTestTestfile.cmake
  join -t $'\t' -a 1 \
    <(sed -n 's/^add_test(\[=\[\([^]]*\)\]=\].*"-max_total_time=\([0-9]*\)".*/\1\t\2/p' "$file" | sort) \
    <(sed -n 's/^set_tests_properties(\[=\[\([^]]*\)\]=\].* TIMEOUT "\([0-9]*\)".*/\1\t\2/p' "$file" |
      sort)
}

for seconds in 60 900 1800 86400; do
  if ! configure -DKESTRUM_FUZZ_SECONDS=$seconds; then
    fail "configuring for $seconds s: $(cat "$work/log")"
    continue
  fi
  [ "$(tests | wc -l)" -ge 2 ] || fail "for $seconds s, fewer than two fuzz tests: $(tests)"
  while IFS=$'\t' read -r name fuzzed limit; do
    [ "$fuzzed" = "$seconds" ] || fail "$name fuzzes for ${fuzzed:-no limit of} s, not $seconds s"
    if [ -z "$limit" ]; then
      fail "$name has no time limit of its own, for $seconds s"
    elif [ $((limit - seconds)) -lt 60 ] || [ $((limit - seconds)) -gt 600 ]; then
      fail "$name fuzzes for $seconds s and may take $limit s: no margin of 1 to 10 minutes"
    fi
  done < <(tests)
done

for seconds in 0 15m -5 1.5; do
  if configure -DKESTRUM_FUZZ_SECONDS=$seconds; then
    fail "a fuzz time of \"$seconds\" was taken"
  elif ! tr '\n' ' ' <"$work/log" | grep -q "KESTRUM_FUZZ_SECONDS .* \"$seconds\" is not"; then
    fail "a fuzz time of \"$seconds\": $(cat "$work/log")"
  fi
done

[ "$failures" -eq 0 ]
