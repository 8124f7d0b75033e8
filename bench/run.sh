#!/usr/bin/env bash
# `make bench`: the real arithmetic beside MPFR and the double, then the whole program's cost
# beside /bin/true and a one-line program, in one run. Prints every ratio, and at the end a
# table of each figure with its target and whether it is met or missed. A missed target does
# not fail the run: the figures of a millisecond-long process vary by some 20% between runs.
#
# The table's rows are the lines of the file $KESTRUM_BENCH_TABLE, each "figure<TAB>target<TAB>
# measured<TAB>met|missed"; a step run from here (the web page's) may add its own rows to it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
kestrum=$build/kestrum
one_line=$build/bench/one_line
latency=$build/bench/echo_latency
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KESTRUM_BENCH_TABLE=$work/table
: >"$KESTRUM_BENCH_TABLE"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# A row of the table: FIGURE, the comparison the target asks for (<= or >=), the bound, the
# measured value and the unit shown after both numbers (may be empty).
add_row() { # FIGURE COMPARISON BOUND VALUE UNIT
  awk -v figure="$1" -v op="$2" -v bound="$3" -v value="$4" -v unit="$5" 'BEGIN {
    met = op == "<=" ? value + 0 <= bound + 0 : value + 0 >= bound + 0
    printf "%s\t%s %s%s\t%s%s\t%s\n", figure, op, bound, unit, value, unit, met ? "met" : "missed"
  }' >>"$KESTRUM_BENCH_TABLE"
}

# Debian builds the benchmark library without NDEBUG, so it warns that it "was built as DEBUG".
# That concerns the library's own code, run between the timed batches; the timed loop itself is
# inline code of real_bench, built here with NDEBUG, so the figures are not affected.
debug_note="    (This warning is about Debian's build of the library: its own checks run between the
    timed batches, while the timed loop is real_bench's own code, built with NDEBUG. The
    figures are not affected.)"

echo "== Real arithmetic (Google Benchmark)"
"$build/bench/real_bench" --benchmark_format=console --benchmark_out="$work/real.json" \
  --benchmark_out_format=json 2>&1 |
  awk -v note="$debug_note" '{ print } /Library was built as DEBUG/ { print note }'
python3 - "$work/real.json" "$work/real-ratios" <<'PY'
import json, sys
runs = {b["name"]: b["cpu_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
print("\n%-6s %10s %10s %10s %12s %12s" % ("op", "real ns", "mpfr ns", "double ns",
                                           "mpfr/real", "real/double"))
with open(sys.argv[2], "w") as ratios:
    for op in ["add", "sub", "mul", "div", "sqrt", "sin", "cos"]:
        r, m, d = (runs.get(f"{op}/{impl}") for impl in ("real", "mpfr", "double"))
        if None in (r, m, d):
            continue
        print("%-6s %10.2f %10.2f %10.2f %11.1fx %11.1fx" % (op, r, m, d, m / r, r / d))
        print("%s %.1f" % (op, m / r), file=ratios)
PY
# Targets: +, -, *, / and the square root at least 3 times faster than MPFR, sine and cosine
# at least 10 times.
while read -r op times; do
  case "$op" in sin | cos) bound=10 ;; *) bound=3 ;; esac
  add_row "$op beside MPFR (MPFR time / real time)" ">=" "$bound" "$times" "x"
done <"$work/real-ratios"

echo
echo "== Whole process: four answers on standard input, no terminal"
printf '3\n0\n4\n90\n' >"$work/answers"
# Every command through the same wrapper and the same redirections, no shell in between.
wrap="$build/bench/with_input $work/answers"
setsid hyperfine -N --warmup 100 --runs 2000 --export-json "$work/process.json" \
  -n kestrum "$wrap $kestrum" -n true "$wrap /bin/true" -n one_line "$wrap $one_line" </dev/null
python3 - "$work/process.json" "$work/process-ratios" <<'PY'
import json, sys
means = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print("kestrum / true     = %.2f (target <= 1.0)" % (means["kestrum"] / means["true"]))
print("one_line / true    = %.2f" % (means["one_line"] / means["true"]))
print("kestrum / one_line = %.2f (target <= 1.05: a static program that writes one line)"
      % (means["kestrum"] / means["one_line"]))
with open(sys.argv[2], "w") as ratios:
    print("%.2f %.2f" % (means["kestrum"] / means["true"], means["kestrum"] / means["one_line"]),
          file=ratios)
PY
read -r to_true to_one_line <"$work/process-ratios"
add_row "scripted run's time beside /bin/true" "<=" 1.0 "$to_true" "x"
add_row "scripted run's time beside a one-line program" "<=" 1.05 "$to_one_line" "x"

echo
echo "== Peak resident memory (KiB)"
peak() { setsid /usr/bin/time -f %M "$@" <"$work/answers" 2>&1 >/dev/null | tail -n 1; }
k=$(peak "$kestrum"); t=$(peak /bin/true); o=$(peak "$one_line")
echo "kestrum $k, true $t, one_line $o; kestrum / true = $(ratio "$k" "$t") (target <= 1.0)"
add_row "peak memory beside /bin/true" "<=" 1.0 "$(ratio "$k" "$t")" "x"

echo
echo "== System calls of a scripted run (strace -f -c), beside the one-line program's"
# strace -c's table: the calls are the fourth column, the system call's name the last.
calls() {
  setsid strace -f -c -o "$work/calls-$2" "$1" <"$work/answers" >/dev/null
  awk '$NF == "total" { print $4 }' "$work/calls-$2"
}
k=$(calls "$kestrum" kestrum); o=$(calls "$one_line" one_line)
echo "kestrum $k, one_line $o (target: kestrum at most 40)"
add_row "system calls of a scripted run" "<=" 40 "$k" ""
awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { printf "  %-16s %s\n", $NF, $4 }' "$work/calls-kestrum"

echo
echo "== write(2) calls of a scripted run"
setsid strace -f -qq -e trace=write -o "$work/writes" "$kestrum" <"$work/answers" >/dev/null
writes=$(grep -c '^[0-9]* *write(' "$work/writes" || true)
echo "$writes writes: one for each of the 9 write statements and one for each echo (a typed" \
  "character or a line end)"
# One a flush: the 9 write statements and the echo of each of the 4 answers.
add_row "write(2) calls of a scripted run" "<=" 13 "$writes" ""

echo
echo "== Key-to-echo latency on a pseudo-terminal (median, microseconds)"
k=$("$latency" 3 "$kestrum")
c=$("$latency" 1 /bin/sh -c 'stty raw -echo; exec cat')
echo "kestrum $k us, cat in raw mode $c us; kestrum / cat = $(ratio "$k" "$c") (target <= 1.5)"
add_row "key-to-echo latency beside cat in raw mode" "<=" 1.5 "$(ratio "$k" "$c")" "x"

echo
echo "== The web page in headless Chromium (build/web, make web)"
node bench/web_bench.mjs build/web build/emscripten/web/npm

echo
echo "== Each figure against its target"
awk -F '\t' '
  { figure[NR] = $1; target[NR] = $2; measured[NR] = $3; verdict[NR] = $4
    if (length($1) > width) width = length($1)
    if ($4 == "met") met++ }
  END {
    printf "%-*s  %-9s %-9s %s\n", width, "figure", "target", "measured", "verdict"
    for (i = 1; i <= NR; i++)
      printf "%-*s  %-9s %-9s %s\n", width, figure[i], target[i], measured[i], verdict[i]
    printf "%d of %d targets met\n", met, NR
  }' "$KESTRUM_BENCH_TABLE"
