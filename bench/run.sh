#!/usr/bin/env bash
# `make bench`: the real arithmetic beside MPFR and the double, then the whole program's cost
# beside /bin/true and a one-line program, in one run. Prints every ratio, then a table of each
# figure beside its target, met or missed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
kestrum=$build/kestrum
one_line=$build/bench/one_line
latency=$build/bench/echo_latency
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The verdicts, one a line: what, the figure, the target, then "met" or "missed".
verdicts=$work/verdicts
# verdict WHAT FIGURE TARGET MET: MET is an awk condition on f, the figure.
verdict() {
  local met
  met=$(awk -v f="$2" "BEGIN { if ($4) print \"met\"; else print \"missed\" }")
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$met" >>"$verdicts"
}

echo "== Real arithmetic (Google Benchmark)"
# Debian builds the benchmark library without NDEBUG, so it warns "Library was built as DEBUG":
# its own checks stay in its timing loop, the same few instructions around every benchmark; the
# code measured is this project's, built optimised (the bench preset), and the ratios stand.
"$build/bench/real_bench" --benchmark_format=console --benchmark_out="$work/real.json" \
  --benchmark_out_format=json
python3 - "$work/real.json" "$verdicts" <<'PY'
import json, sys
runs = {b["name"]: b["cpu_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
print("\n%-6s %10s %10s %10s %12s %12s" % ("op", "real ns", "mpfr ns", "double ns",
                                           "mpfr/real", "real/double"))
for op in ["add", "sub", "mul", "div", "sqrt", "sin", "cos"]:
    r, m, d = (runs.get(f"{op}/{impl}") for impl in ("real", "mpfr", "double"))
    if None in (r, m, d):
        continue
    print("%-6s %10.2f %10.2f %10.2f %11.1fx %11.1fx" % (op, r, m, d, m / r, r / d))
with open(sys.argv[2], "a") as verdicts:
    for ops, least in ((["add", "sub", "mul", "div", "sqrt"], 3), (["sin", "cos"], 10)):
        ratios = [runs[f"{op}/mpfr"] / runs[f"{op}/real"] for op in ops
                  if f"{op}/mpfr" in runs and f"{op}/real" in runs]
        if ratios:
            met = "met" if min(ratios) >= least else "missed"
            verdicts.write("%s beside MPFR\t%.1fx to %.1fx\tat least %dx\t%s\n"
                           % (", ".join(ops), min(ratios), max(ratios), least, met))
PY

echo
echo "== Whole process: four answers on standard input, no terminal"
printf '3\n0\n4\n90\n' >"$work/answers"
# Every command through the same wrapper and the same redirections, no shell in between.
wrap="$build/bench/with_input $work/answers"
setsid hyperfine -N --warmup 100 --runs 2000 --export-json "$work/process.json" \
  -n kestrum "$wrap $kestrum" -n true "$wrap /bin/true" -n one_line "$wrap $one_line" </dev/null
python3 - "$work/process.json" "$verdicts" <<'PY'
import json, sys
means = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print("kestrum / true     = %.2f (target <= 1.0)" % (means["kestrum"] / means["true"]))
print("one_line / true    = %.2f" % (means["one_line"] / means["true"]))
print("kestrum / one_line = %.2f (target <= 1.05: a static program that writes one line)"
      % (means["kestrum"] / means["one_line"]))
with open(sys.argv[2], "a") as verdicts:
    for what, ratio, most in (("a scripted run beside /bin/true", means["kestrum"] / means["true"], 1.0),
                              ("a scripted run beside one_line", means["kestrum"] / means["one_line"], 1.05)):
        verdicts.write("%s\t%.2fx\tat most %.2fx\t%s\n"
                       % (what, ratio, most, "met" if ratio <= most else "missed"))
PY

echo
echo "== Peak resident memory (KiB)"
peak() { setsid /usr/bin/time -f %M "$@" <"$work/answers" 2>&1 >/dev/null | tail -n 1; }
k=$(peak "$kestrum"); t=$(peak /bin/true); o=$(peak "$one_line")
echo "kestrum $k, true $t, one_line $o; kestrum / true = $(ratio "$k" "$t") (target <= 1.0)"
verdict "peak memory beside /bin/true" "$(ratio "$k" "$t")" "at most 1.0" 'f <= 1.0'

echo
echo "== System calls of a scripted run (strace -f -c), beside the one-line program's"
# strace -c's table: the calls are the fourth column, the system call's name the last.
calls() {
  setsid strace -f -c -o "$work/calls-$2" "$1" <"$work/answers" >/dev/null
  awk '$NF == "total" { print $4 }' "$work/calls-$2"
}
k=$(calls "$kestrum" kestrum); o=$(calls "$one_line" one_line)
echo "kestrum $k, one_line $o (target: kestrum at most 40)"
verdict "system calls of a scripted run" "$k" "at most 40" 'f <= 40'
awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { printf "  %-16s %s\n", $NF, $4 }' "$work/calls-kestrum"

echo
echo "== write(2) calls of a scripted run"
setsid strace -f -qq -e trace=write -o "$work/writes" "$kestrum" <"$work/answers" >/dev/null
writes=$(grep -c '^[0-9]* *write(' "$work/writes" || true)
echo "$writes writes: one for each of the 9 write statements and one for each echo (a line" \
  "from a pipe is echoed whole)"
verdict "write(2) calls of a scripted run" "$writes" "13 (9 statements, 4 lines)" 'f == 13'

echo
echo "== Key-to-echo latency on a pseudo-terminal (median, microseconds)"
k=$("$latency" 3 "$kestrum")
c=$("$latency" 1 /bin/sh -c 'stty raw -echo; exec cat')
echo "kestrum $k us, cat in raw mode $c us; kestrum / cat = $(ratio "$k" "$c") (target <= 1.5)"
verdict "key-to-echo latency beside cat" "$(ratio "$k" "$c")" "at most 1.5" 'f <= 1.5'

echo
echo "== The web page in headless Chromium (build/web, make web)"
node bench/web_bench.mjs build/web build/emscripten/web/npm "$verdicts"

echo
echo "== Verdicts"
awk -F '\t' '{ w[NR] = $1; f[NR] = $2; t[NR] = $3; v[NR] = $4
               if (length($1) > a) a = length($1); if (length($2) > b) b = length($2)
               if (length($3) > c) c = length($3); if ($4 == "missed") missed++ }
  END { printf "%-*s  %-*s  %-*s  %s\n", a, "what", b, "figure", c, "target", "verdict"
        for (i = 1; i <= NR; i++) printf "%-*s  %-*s  %-*s  %s\n", a, w[i], b, f[i], c, t[i], v[i]
        printf "%d of %d targets met\n", NR - missed, NR }' "$verdicts"
