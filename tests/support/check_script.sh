# Sourced by the shell checks under tests/: a scratch folder removed on exit, failures counted
# by fail() and reported together by the status of the check's last line, `[ "$failures" -eq 0 ]`.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the source tree at $1 in $work/kestrum, without build folders or git, as an
# unpacked archive has it.
copy_source() {
  copy=$work/kestrum
  mkdir -p "$copy"
  tar -C "$1" --exclude=./build --exclude=./.git --exclude=./fuzz-corpus -cf - . |
    tar -C "$copy" -xf -
}
