#!/usr/bin/env bash
# The Debian package, unpacked with dpkg-deb into a scratch directory: its
# control fields (name, the project's version, the architecture, the
# dependencies), every program and manual page of the tree in it, its
# changelog and copyright file, lintian's verdict, and its
# programs run from it: wrdfrq-report --version, a piped wrdfrq whose
# list is byte for byte the build's own, and wrdfrq-report on that list
# writing its table and workbook.
# Usage: package_test.sh PACKAGE_PATH_WITHOUT_ARCH VERSION SOURCE_DIRECTORY WRDFRQ_OF_THE_BUILD
set -u
package_stem=$1
version=$2
source_dir=$3
built_wrdfrq=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

command -v dpkg-deb > /dev/null || { echo "FAIL: dpkg-deb is not installed"; exit 1; }
arch=$(dpkg --print-architecture)
deb="${package_stem}_${arch}.deb"
[ -f "$deb" ] || { echo "FAIL: no package $deb (cpack, the package_build test, makes it)"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wrdfrq ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Depends as a list of package names, versions dropped.
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | sed '/^$/d'; }
depends=$(field Depends | names)
for needed in libc6 libstdc++6; do
  grep -qx "$needed" <<< "$depends" || fail "Depends lacks $needed: $(field Depends)"
done
# wrdfrq-report writes its workbooks with the shared libxlsxwriter.
grep -qx 'libxlsxwriter[0-9]*' <<< "$depends" || fail "Depends lacks libxlsxwriter: $(field Depends)"
# The Python companion brings python3, and jieba as a recommendation.
if [ -d "$source_dir/src/segment" ]; then
  grep -qx python3 <<< "$depends" || fail "Depends lacks python3: $(field Depends)"
  field Recommends | names | grep -qx python3-jieba || fail "Recommends lacks python3-jieba: '$(field Recommends)'"
  field Suggests | names | grep -qx opencc || fail "Suggests lacks opencc: '$(field Suggests)'"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
# Every manual page of the tree, compressed, and the program it describes, in
# the package.
for page in "$source_dir"/doc/*.1; do
  name=$(basename "$page" .1)
  packed="$root/usr/share/man/man1/$name.1.gz"
  [ -f "$packed" ] || fail "no /usr/share/man/man1/$name.1.gz in the package"
  zcat "$packed" 2> /dev/null | cmp -s - "$page" || fail "/usr/share/man/man1/$name.1.gz is not doc/$name.1"
  [ -x "$root/usr/bin/$name" ] || fail "no /usr/bin/$name in the package"
done
# What Debian asks besides: the changelog of this version by the package's
# maintainer, and the copyright file with the licence of LICENSE.
doc="$root/usr/share/doc/wrdfrq"
zcat "$doc/changelog.gz" 2> /dev/null | head -1 | grep -qx "wrdfrq ($version) unstable; urgency=medium" ||
  fail "the changelog does not open with version $version"
zcat "$doc/changelog.gz" 2> /dev/null | grep -qF -- " -- $(field Maintainer)  " ||
  fail "the changelog's entry is not signed by the Maintainer, $(field Maintainer)"
grep -qx "License: Expat" "$doc/copyright" 2> /dev/null || fail "the copyright file names no Expat (MIT) licence"
licence_line=$(grep -m1 '^Permission' "$source_dir/LICENSE")
grep -qxF " $licence_line" "$doc/copyright" || fail "the copyright file lacks LICENSE's text"
# Debian's checker: no error and no warning.
if command -v lintian > /dev/null; then
  lintian --fail-on error,warning "$deb" > "$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian"; }
else
  fail "lintian is not installed (tools/packages.txt)"
fi
# Nothing of the build or the tests came along: no libraries, headers or tests.
others=$(cd "$root" && find . -type f \( -name '*.a' -o -name '*.h' -o -name '*test*' -o -name '*.o' \))
[ -z "$others" ] || fail "build files in the package: $others"

# wrdfrq-report --version names the project's version.
report="$root/usr/bin/wrdfrq-report"
out=$("$report" --version 2>&1)
status=$?
[ $status -eq 0 ] || fail "wrdfrq-report --version ended with status $status: $out"
grep -qF -- "$version" <<< "$out" || fail "wrdfrq-report --version does not say $version: $out"

# The packaged segmenter runs with the modules and the table it brings.
if [ -d "$source_dir/src/segment" ]; then
  out=$(printf '\xe4\xb8\xad\xe6\x96\x87 ok\n' | "$root/usr/bin/wrdfrq-segment" --chars 2>&1) ||
    fail "the packaged wrdfrq-segment: $out"
  [ "$out" = "$(printf '\xe4\xb8\xad \xe6\x96\x87 ok')" ] || fail "the packaged wrdfrq-segment wrote '$out'"
fi

# A piped run of the packaged wrdfrq on the sample, against the build's own.
for who in package build; do
  mkdir -p "$work/$who"
  cp "$source_dir/sample/TEXT.txt" "$source_dir/sample/stopword.txt" "$work/$who/"
done
(cd "$work/package" && printf ' \n' | "$root/usr/bin/wrdfrq" > transcript.log 2> errors.log)
status=$?
[ $status -eq 0 ] || fail "the packaged wrdfrq ended with status $status: $(cat "$work/package/errors.log")"
(cd "$work/build" && printf ' \n' | "$built_wrdfrq" > transcript.log 2> errors.log)
[ -s "$work/package/wrdfrq.txt" ] || fail "the packaged wrdfrq made no wrdfrq.txt"
cmp -s "$work/package/wrdfrq.txt" "$work/build/wrdfrq.txt" || fail "the packaged wrdfrq's list differs from the build's"
# The packaged wrdfrq-report on that list: the table and its workbook (a zip file).
(cd "$work/package" && "$report" > report.log 2>&1) || fail "the packaged wrdfrq-report failed: $(cat "$work/package/report.log")"
[ -s "$work/package/wrdfrq-report.tsv" ] || fail "the packaged wrdfrq-report wrote no wrdfrq-report.tsv"
[ "$(head -c 2 "$work/package/wrdfrq-report.xlsx" 2> /dev/null)" = PK ] ||
  fail "the packaged wrdfrq-report wrote no workbook wrdfrq-report.xlsx"

[ $failures -eq 0 ] || exit 1
echo "PASS"
