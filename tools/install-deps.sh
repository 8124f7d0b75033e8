#!/usr/bin/env bash
# Installs what a step needs. `build`: the build tools of `make` and `make run`, judged by the
# commands on PATH, so that any machine with them builds. `test`, `bench`, `package`, `prove`,
# `web`: the Debian packages of `make check`, `make bench`, `make package`, `make prove-sin-cos`
# and `make web`. As root with apt-get it installs what is missing and says what, with apt's
# progress; otherwise it names what to install in one line and fails. `windows`: the Windows
# build's cross compiler (mingw-w64), wine to run its tests, GoogleTest's sources to build them
# and tmux for its terminal tests.
set -euo pipefail

test_packages=(cmake ninja-build g++ clang-16 libclang-rt-16-dev clang-format googletest libgtest-dev
  libmpfr-dev libvterm-dev strace valgrind dpkg-dev file lintian)
bench_packages=(cmake ninja-build g++ libbenchmark-dev libmpfr-dev hyperfine time strace python3)
package_packages=(dpkg-dev file)
prove_packages=(cmake ninja-build g++ libmpfr-dev gappa libz3-dev)
# The web page and its tests: Debian's emscripten, node (which also makes the page's one file)
# and npm for the tests' packages, the browser the tests drive (npm downloads none), and python3
# for the server of `make serve-web` and the tests.
web_packages=(cmake ninja-build emscripten nodejs chromium python3)
# wine's recommended packages (fonts, graphics and sound libraries) are for windows on a display:
# its console programs run without them.
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest tmux python3)
apt_options=()

# The oldest CMake that reads the presets and the build; a C++ compiler (CMake checks that it is
# g++ 11 or clang 16 or later).
min_cmake=3.25

missing=()

add_missing_build_tools() {
  if ! command -v cmake >/dev/null; then
    missing+=(cmake)
  else
    local version
    version=$(cmake --version | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
    if [ "$(printf '%s\n' "$min_cmake" "$version" | sort -V | head -n 1)" != "$min_cmake" ]; then
      echo "Kestrum needs CMake $min_cmake or later; this one is $version" >&2
      exit 1
    fi
  fi
  if [ -n "${CXX:-}" ]; then
    if ! command -v "$CXX" >/dev/null; then
      echo "CXX=$CXX: no such compiler on PATH" >&2
      exit 1
    fi
  elif ! command -v c++ >/dev/null && ! command -v g++ >/dev/null &&
    ! command -v clang++ >/dev/null; then
    missing+=(g++)
  fi
}

add_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
}

case "${1:-test}" in
  build) what="the build tools"; add_missing_build_tools ;;
  test) what="the test packages"; add_missing_packages "${test_packages[@]}" ;;
  bench) what="the benchmark packages"; add_missing_packages "${bench_packages[@]}" ;;
  package) what="the packaging tools"; add_missing_packages "${package_packages[@]}" ;;
  prove) what="the proof tools"; add_missing_packages "${prove_packages[@]}" ;;
  web)
    what="the web build's tools"
    add_missing_packages "${web_packages[@]}"
    # npm comes with some builds of node and as a package of its own with Debian's.
    command -v npm >/dev/null || missing+=(npm)
    ;;
  windows)
    what="the Windows build's tools"
    add_missing_packages "${windows_packages[@]}"
    apt_options=(--no-install-recommends)
    ;;
  *) echo "usage: $0 [build|test|bench|package|prove|web|windows]" >&2; exit 2 ;;
esac
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "Missing ${what}; install: ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing ${what}; install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${what} with apt-get: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
source "$(dirname "$0")/apt-get-waiting.sh"
apt_get update
apt_get install -y "${apt_options[@]}" "${missing[@]}"
