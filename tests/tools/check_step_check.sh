#!/usr/bin/env bash
# tools/check-step.sh, the lines of `make check`, on a small CTest project: a passing step is
# one line; a skipped test follows with its reason; a failing step fails, with the failing
# test's whole output and not the passing ones'; every line fits 80 columns. A fuzz step is a
# line a target, and a failed target names the input file it kept.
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

# The fuzz form: a line a target with its runs; under a failed one, the input it kept, folder
# and file, as libFuzzer names it.
mkdir -p "$work/fuzz"
cat >"$work/fuzz/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(fuzz_fixture NONE)
enable_testing()
add_test(NAME quiet COMMAND sh -c "echo stat::number_of_executed_units: 1234")
add_test(NAME finds COMMAND sh -c "echo \"artifact_prefix='${FINDINGS}/'; Test unit written to \
${FINDINGS}/crash-0a1b2c\"; echo stat::number_of_executed_units: 56; exit 1")
PROJECT
cmake -S "$work/fuzz" -B "$work/fuzz-build" -DFINDINGS="$work/findings" >/dev/null
if "$source/tools/check-step.sh" --fuzz "$work/fuzz-build" fuzzing "fuzzing the fixture" \
  ctest --test-dir "$work/fuzz-build" >"$work/out" 2>&1; then
  fail "a fuzz step with a finding passed: $(cat "$work/out")"
fi
grep -Eq '^  quiet \(1234 runs\) \.+ ok +[0-9.]+ s$' "$work/out" ||
  fail "the quiet target's line: $(cat "$work/out")"
grep -Eq '^  finds \(56 runs\) \.+ Failed +[0-9.]+ s$' "$work/out" ||
  fail "the failed target's line: $(cat "$work/out")"
grep -A2 '^  finds ' "$work/out" | sed 1d >"$work/named"
printf '    its input, in %s/:\n      crash-0a1b2c\n' "$work/findings" | cmp -s - "$work/named" ||
  fail "the kept input is not named under its target: $(cat "$work/out")"
# The step's own lines, before the failing target's output that follows them as it was.
own_wide=$(awk '/^====/ { exit } length($0) > 80' "$work/out")
[ -z "$own_wide" ] || fail "wider than 80 columns: $own_wide"

[ "$failures" -eq 0 ]
