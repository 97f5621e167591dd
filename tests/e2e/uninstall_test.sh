#!/usr/bin/env bash
# make uninstall after make install, with the same PREFIX (and DESTDIR),
# leaves the tree as it was: every installed file gone, the directories the
# install made gone, what was there before (a directory, another program's
# manual page) still there.
# Usage: uninstall_test.sh SOURCE_DIRECTORY BUILD_DIRECTORY
set -u
source_dir=$1 build=$2
. "$(dirname "$0")/../shell_test_helpers.sh"
tree() { (cd "$1" && find . -mindepth 1 -printf '%P %y %m\n' | sort); }
run_make() {  # target, make variables...
  make --no-print-directory -C "$source_dir" "$@" BUILD="$build" > "$work/make.log" 2>&1 ||
    { cat "$work/make.log"; fail "make $*"; }
}

# A prefix in use: an empty bin/ and another program's page in share/man/man1.
prefix="$work/prefix"
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
echo '.TH OTHER 1' > "$prefix/share/man/man1/other.1"
tree "$prefix" > "$work/before"
run_make install PREFIX="$prefix"
for program in wrdfrq wrdfrq-report wrdfrq-segment; do
  [ -x "$prefix/bin/$program" ] || fail "make install put no bin/$program"
  [ -f "$prefix/share/man/man1/$program.1" ] || fail "make install put no share/man/man1/$program.1"
done
run_make uninstall PREFIX="$prefix"
tree "$prefix" | diff "$work/before" - || fail "the prefix is not as it was"

# A staged install into an empty DESTDIR leaves it empty again.
stage="$work/stage"
mkdir "$stage"
run_make install DESTDIR="$stage" PREFIX=/usr
[ -x "$stage/usr/bin/wrdfrq" ] || fail "make install DESTDIR= put no usr/bin/wrdfrq"
run_make uninstall DESTDIR="$stage" PREFIX=/usr
[ -z "$(tree "$stage")" ] || fail "the staging directory is not empty: $(tree "$stage")"

# Uninstalling again changes nothing and succeeds.
run_make uninstall PREFIX="$prefix"
tree "$prefix" | diff "$work/before" - || fail "a second uninstall changed the prefix"

finish
