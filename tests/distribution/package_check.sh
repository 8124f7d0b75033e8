#!/usr/bin/env bash
# `make package` on this build: the Debian package's metadata and files, its program run from
# the unpacked package, and, where lintian is installed, no error from it.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
deb="$work/kestrum_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { cat "$work/log"; ls "$work"; echo "FAIL: no $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrum ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = math ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -z "$(field Depends)" ] || fail "a static program depends on nothing: $(field Depends)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "adds two plane vectors in 40-bit real arithmetic" ] ||
  fail "Description's first line: $(head -n 1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"

dpkg-deb -x "$deb" "$work/root"
files=$(cd "$work/root" && find . ! -type d | sort)
expected=$(printf "%s\n" ./usr/bin/kestrum ./usr/share/doc/kestrum/changelog.gz \
  ./usr/share/doc/kestrum/copyright \
  ./usr/share/man/man1/kestrum.1.gz)
[ "$files" = "$expected" ] || fail "files: $files"

program="$work/root/usr/bin/kestrum"
[ "$("$program" --version)" = "kestrum $version" ] || fail "--version: $("$program" --version)"
readelf -S "$program" | grep -q '\.symtab' && fail "the packaged program is not stripped"
gzip -dc "$work/root/usr/share/man/man1/kestrum.1.gz" | grep -q '^\.SH NAME' ||
  fail "the manual page is not the compressed page"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fail "lintian reports errors"
fi

[ "$failures" -eq 0 ]
