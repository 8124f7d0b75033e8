#!/usr/bin/env bash
# `make package` on this build: the Debian package's metadata and files, its program run from
# the unpacked package, its copyright file naming the licence of LICENSE, and lintian's
# verdict: no error and no warning (its overrides, with their reasons, ship in the package).
build=$1
version=$2
source=$3
source "$(dirname "$0")/../support/check_script.sh"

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
  ./usr/share/doc/kestrum/copyright ./usr/share/lintian/overrides/kestrum \
  ./usr/share/man/man1/kestrum.1.gz)
[ "$files" = "$expected" ] || fail "files: $files"

program="$work/root/usr/bin/kestrum"
[ "$("$program" --version)" = "kestrum $version" ] || fail "--version: $("$program" --version)"
sections=$(readelf -S "$program")
grep -q '\.symtab' <<<"$sections" && fail "the packaged program is not stripped"
grep -q '\.comment' <<<"$sections" && fail "the packaged program keeps its .comment section"
gzip -dc "$work/root/usr/share/man/man1/kestrum.1.gz" | grep -q '^\.SH NAME' ||
  fail "the manual page is not the compressed page"

# The machine-readable copyright file: every file under the licence whose text is LICENSE's
# (from its permission notice on), folded as Debian folds it.
copyright="$work/root/usr/share/doc/kestrum/copyright"
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -Pzq '\nFiles: \*\nCopyright: 2026 The Kestrum developers\nLicense: Expat\n' "$copyright" ||
  fail "the copyright file does not put every file under the Expat (MIT) licence"
licence=$(awk -v RS= '/^License: Expat\n/' "$copyright" | sed '1d; s/^ //; s/^\.$//')
[ "$licence" = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] ||
  fail "the copyright file's licence text is not LICENSE's: $licence"

if ! command -v lintian >/dev/null; then
  fail "lintian is missing (make deps installs it)"
elif ! lintian --fail-on error,warning "$deb"; then
  fail "lintian reports errors or warnings"
fi

[ "$failures" -eq 0 ]
