#!/usr/bin/env bash
# The steps of `make prove-sin-cos`, from the worktree's root: BUILD is the build folder of the
# proof tools, SEARCH `yes` to run the exhaustive search (else only the checked-in table is
# checked), THREADS the threads of the search and of the Z3 proofs. Fails at the first step
# that does.
set -euo pipefail
build=${1:?usage: prove.sh BUILD yes|no THREADS}
search=${2:-yes}
threads=${3:-10}
here=tools/sin_cos_proof
table=$here/near_midpoints.txt
bin=$build/$here

if [ "$search" = yes ]; then
  echo "== the search against MPFR at every argument of windows of its chunks"
  "$bin/sin_cos_search" --validate --threads "$threads"
  echo "== the exhaustive search, $threads threads"
  start=$(date +%s)
  nice -n 19 "$bin/sin_cos_search" --threads "$threads" >"$build/near_midpoints.txt"
  echo "search took $(($(date +%s) - start)) s"
  if ! diff -u "$table" "$build/near_midpoints.txt"; then
    echo "the search's table differs from $table" >&2
    exit 1
  fi
  echo "the search reproduces $table"
fi

echo "== the integer steps, proved with Z3"
"$bin/sin_cos_integer_proofs" --threads "$threads"

echo "== the kernels' error bounds, proved with Gappa"
mkdir -p "$build/gappa"
"$bin/sin_cos_bounds" "$build/gappa"

echo "== every case of $table against the kernels and MPFR, and the code around the kernels"
"$bin/sin_cos_check_table" "$table"

echo "sine and cosine: every case decided, every bound proved"
