#!/usr/bin/env bash
# Installs the Debian packages the tests (or the benchmarks) need. As root it installs what is
# missing; otherwise it names the missing packages in one line and fails.
set -euo pipefail

test_packages=(cmake ninja-build g++ clang-16 libclang-rt-16-dev clang-format googletest libgtest-dev
  libmpfr-dev libvterm-dev strace valgrind)
bench_packages=(cmake ninja-build g++ libbenchmark-dev libmpfr-dev hyperfine time strace)

case "${1:-test}" in
  test) wanted=("${test_packages[@]}") ;;
  bench) wanted=("${bench_packages[@]}") ;;
  *) echo "usage: $0 [test|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
