#!/usr/bin/env bash
# tools/check-step.sh, the lines of `make check`, on a small CTest project: a passing step is
# one line; a skipped test follows with its reason; a failing step fails, with the failing
# test's whole output and not the passing ones'; every line fits 80 columns.
source=$1
source "$(dirname "$0")/../support/check_script.sh"

mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo the passing output")
add_test(NAME skips COMMAND sh -c "echo needs a frobnicator; exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
if(WITH_FAILURE)
  add_test(NAME fails COMMAND sh -c "echo first line; echo expected 2, got 3; exit 1")
endif()
PROJECT
export KESTRUM_CHECK_LOGS=$work/logs
step() {
  "$source/tools/check-step.sh" --tests "$work/build" fixture "testing the fixture" \
    ctest --test-dir "$work/build" >"$work/out" 2>&1
}
wide() { awk 'length($0) > 80' "$work/out"; }

cmake -S "$work/project" -B "$work/build" >/dev/null
if ! step; then
  fail "a passing step failed: $(cat "$work/out")"
fi
grep -Eq '^testing the fixture \(2 tests, 1 skipped\) \.+ ok +[0-9.]+ s$' "$work/out" ||
  fail "the step's line: $(cat "$work/out")"
grep -A1 '^  skipped skips$' "$work/out" | grep -q '^    needs a frobnicator$' ||
  fail "no skip with its reason: $(cat "$work/out")"
grep -q 'passing output' "$work/out" && fail "a passing test's output is shown"
[ -s "$work/logs/fixture.log" ] || fail "no log in $work/logs"
[ -z "$(wide)" ] || fail "wider than 80 columns: $(wide)"

cmake -S "$work/project" -B "$work/build" -DWITH_FAILURE=ON >/dev/null
if step; then
  fail "a failing step passed: $(cat "$work/out")"
fi
grep -Eq '^testing the fixture \(3 tests, 1 skipped\) \.+ FAILED +[0-9.]+ s$' "$work/out" ||
  fail "the failing step's line: $(cat "$work/out")"
grep -q '^first line$' "$work/out" && grep -q '^expected 2, got 3$' "$work/out" ||
  fail "the failing test's output is not shown in full: $(cat "$work/out")"
grep -q 'passing output' "$work/out" && fail "a passing test's output is shown"
[ -z "$(wide)" ] || fail "wider than 80 columns: $(wide)"

[ "$failures" -eq 0 ]
