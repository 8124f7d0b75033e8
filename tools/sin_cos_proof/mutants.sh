#!/usr/bin/env bash
# `make prove-sin-cos-mutants`: every mutant of tools/sin_cos_proof/mutants.txt, each applied in
# turn to one scratch copy of the worktree, against the steps of `make prove-sin-cos`
# (prove.sh; the exhaustive search only for a mutant of the search). For each it reports the step
# that caught it: a build, the step that failed, or the proved figures that changed. A mutant
# that nothing catches fails the run. THREADS: the search's threads; JOBS: the build's.
set -euo pipefail
threads=${1:-10}
jobs=${2:-8}
here=tools/sin_cos_proof
list=$here/mutants.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tracked and new files as they stand, without the build folders.
git ls-files -co --exclude-standard -z | grep -zv '^build/' | xargs -0 cp --parents -t "$scratch"
cd "$scratch"
cmake --preset prove >/dev/null
targets=(--target sin_cos_search sin_cos_bounds sin_cos_check_table sin_cos_integer_proofs)

# What a run prints as proved, without its timings and progress.
figures() {
  grep -v -e '% of the chunks begun' -e '^search took' "$1" | sed -E 's/ in [0-9.]+ s$//'
}

echo "== the unchanged code"
cmake --build --preset prove -j "$jobs" "${targets[@]}" >build.log 2>&1 || {
  cat build.log
  exit 1
}
if ! $here/prove.sh build/prove no "$threads" >baseline.log 2>&1; then
  cat baseline.log
  echo "the unchanged code does not pass the proof" >&2
  exit 1
fi
figures baseline.log >baseline.figures

# Splits the list into mutants/N.{name,file,from,to}.
mkdir mutants
python3 - "$list" mutants <<'PY'
import sys
fields, current, key, n = {}, None, None, 0
def flush():
    global current
    if current:
        for k in ("name", "file", "from", "to"):
            if k not in current:
                sys.exit(f"mutant {current.get('name', n)}: no {k}")
            open(f"{sys.argv[2]}/{n}.{k}", "w").write(current[k])
    current = None
for line in open(sys.argv[1]).read().split("\n"):
    if line.startswith("#"):
        continue
    if line.startswith("mutant: "):
        flush()
        n += 1
        current, key = {"name": line[8:]}, None
    elif current is not None and line.startswith(("file: ", "from: ", "to: ")):
        key, _, value = line.partition(": ")
        current[key] = value
    elif current is not None and line == "":
        key = None
    elif current is not None and key in ("from", "to"):
        current[key] += "\n" + line
flush()
PY

uncaught=0
total=0
for name_file in $(ls mutants/*.name | sort -t/ -k2 -n); do
  m=${name_file%.name}
  total=$((total + 1))
  name=$(cat "$m.name")
  file=$(cat "$m.file")
  cp "$file" "$file.orig"
  if ! python3 - "$file" "$m.from" "$m.to" <<'PY'; then
import sys
path, old, new = sys.argv[1], open(sys.argv[2]).read(), open(sys.argv[3]).read()
text = open(path).read()
if text.count(old) != 1:
    sys.exit(f"{path}: the text to replace occurs {text.count(old)} times")
open(path, "w").write(text.replace(old, new))
PY
    echo "mutant $total, $name: DOES NOT APPLY"
    uncaught=$((uncaught + 1))
    mv "$file.orig" "$file"
    touch "$file"
    continue
  fi
  search=no
  case "$file" in *search.cpp) search=yes ;; esac
  verdict=
  if ! cmake --build --preset prove -j "$jobs" "${targets[@]}" >build.log 2>&1; then
    verdict="caught by the build of the proof tools"
  elif ! $here/prove.sh build/prove "$search" "$threads" >run.log 2>&1; then
    step=$(grep '^== ' run.log | tail -1 | sed 's/^== //')
    why=$(grep -m1 -E 'FAILED|DISAGREES|INCOMPLETE|differs|Error' run.log || true)
    verdict="caught by the step \"$step\": ${why:-it failed}"
  else
    figures run.log >run.figures
    if ! changed=$(diff baseline.figures run.figures); then
      verdict="changes the proved figures: $(echo "$changed" | grep '^>' | head -2 | tr '\n' ' ')"
    else
      verdict="NOT CAUGHT"
      uncaught=$((uncaught + 1))
    fi
  fi
  echo "mutant $total, $name: $verdict"
  # Newer than the mutant's objects, so that the next build compiles it again.
  mv "$file.orig" "$file"
  touch "$file"
done
echo "$total mutants: $((total - uncaught)) caught, $uncaught not"
[ "$uncaught" -eq 0 ]
