#!/usr/bin/env bash
# The check of tools/packages.txt that make demo, make test and .ci/run do before
# building, tried on a machine that has everything: WRDFRQ_PRETEND_MISSING
# makes packages look missing, a stub apt-get on PATH records what would be
# installed, and the other user is `nobody`.
# Usage: need_packages_test.sh SOURCE_DIRECTORY
set -u
source_dir=$1
need="$source_dir/tools/need-packages"
. "$(dirname "$0")/../shell_test_helpers.sh"
chmod 755 "$work"  # for nobody

[ "$(id -u)" -eq 0 ] || { echo "SKIP: the install step is tried as root (and the message as nobody)"; exit 77; }

# The stub: records each call in apt.log; "install" fails while the package
# lists are not yet updated when apt.mode says "stale", always when "broken".
mkdir "$work/stub"
cat > "$work/stub/apt-get" <<STUB
#!/bin/sh
echo "\$*" >> "$work/apt.log"
mode=\$(cat "$work/apt.mode")
case \$1 in
  update) [ "\$mode" = broken ] || echo fresh > "$work/apt.mode" ;;
  install) [ "\$mode" = fresh ] || { echo "E: Unable to locate package" >&2; exit 100; } ;;
esac
STUB
chmod 755 "$work/stub/apt-get"

# Runs the check with the stub first on PATH: NAME MODE PRETEND COMMAND [USER].
run() {
  local name=$1 mode=$2 pretend=$3 command=$4 user=${5:-root}
  : > "$work/apt.log"
  echo "$mode" > "$work/apt.mode"
  local as=()
  [ "$user" = root ] || as=(setpriv --reuid="$user" --regid=nogroup --clear-groups)
  env PATH="$work/stub:$PATH" WRDFRQ_PRETEND_MISSING="$pretend" \
    "${as[@]}" "$need" "$command" > "$work/out" 2> "$work/err"
  status=$?
  calls=$(cat "$work/apt.log")
  said="$(cat "$work/out" "$work/err")"
}

# Everything installed: nothing said, nothing called.
run "complete" fresh "" test
[ $status -eq 0 ] || fail "complete: status $status: $said"
[ -z "$said" ] || fail "complete: said '$said'"
[ -z "$calls" ] || fail "complete: apt-get called: $calls"

# Missing packages as root: one apt-get install of exactly those.
run "root" fresh "python3-jieba lintian" test
[ $status -eq 0 ] || fail "root: status $status: $said"
[ "$calls" = "install -y python3-jieba lintian" ] || fail "root: apt-get calls '$calls'"
grep -q "python3-jieba lintian" <<< "$said" || fail "root: does not say what it installs: $said"

# The package lists are stale: updated once, then the install tried again.
run "stale" stale "python3-jieba" test
[ $status -eq 0 ] || fail "stale: status $status: $said"
[ "$calls" = "install -y python3-jieba
update
install -y python3-jieba" ] || fail "stale: apt-get calls '$calls'"

# apt-get cannot install: the check fails, naming the packages.
run "broken" broken "lintian" test
[ $status -ne 0 ] || fail "broken: status 0"
grep -q "could not install: lintian" <<< "$said" || fail "broken: said '$said'"
[ "$(grep -c install <<< "$calls")" -eq 2 ] || fail "broken: apt-get calls '$calls'"

# Each command checks only its own part of the list.
run "demo part" fresh "lintian cmake" demo
[ "$calls" = "install -y cmake" ] || fail "demo part: apt-get calls '$calls'"
run "package part" fresh "lintian dpkg-dev" package
[ "$calls" = "install -y dpkg-dev" ] || fail "package part: apt-get calls '$calls'"
run "CI part" fresh "libbenchmark-dev lintian" all
[ "$calls" = "install -y lintian libbenchmark-dev" ] || fail "CI part: apt-get calls '$calls'"

# Another user: one line with the command to type, no apt-get, status 1.
run "nobody" fresh "python3-jieba lintian" test nobody
[ $status -eq 1 ] || fail "nobody: status $status"
[ -z "$calls" ] || fail "nobody: apt-get called: $calls"
[ "$(cat "$work/out")" = "" ] || fail "nobody: said on standard output: $(cat "$work/out")"
[ "$(wc -l < "$work/err")" -eq 1 ] || fail "nobody: not one line: $(cat "$work/err")"
grep -q ": sudo apt-get install python3-jieba lintian$" "$work/err" || fail "nobody: the line is '$(cat "$work/err")'"

# A new need is one more line of the list; a line without its command is an error.
cp "$source_dir/tools/packages.txt" "$work/packages.txt"
echo "wrdfrq-new-need     demo        what a colleague adds" >> "$work/packages.txt"
WRDFRQ_PACKAGE_LIST="$work/packages.txt" run "one more line" fresh "" demo
[ "$calls" = "install -y wrdfrq-new-need" ] || fail "one more line: apt-get calls '$calls'"
echo "wrdfrq-no-command" >> "$work/packages.txt"
WRDFRQ_PACKAGE_LIST="$work/packages.txt" run "bad line" fresh "" demo
[ $status -eq 2 ] || fail "bad line: status $status"
grep -q "wrdfrq-no-command' names no command" <<< "$said" || fail "bad line: said '$said'"
[ -z "$calls" ] || fail "bad line: apt-get called: $calls"

# make demo and make test, as nobody with a package missing, stop before
# building: the build directory is never made.
for case in "demo python3" "test python3-jieba"; do
  read -r target missing <<< "$case"
  : > "$work/apt.log"
  env PATH="$work/stub:$PATH" WRDFRQ_PRETEND_MISSING="$missing" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
    make --no-print-directory -C "$source_dir" "$target" BUILD="$work/build-$target" > "$work/out" 2>&1
  status=$?
  [ $status -ne 0 ] || fail "make $target as nobody: status 0"
  [ ! -e "$work/build-$target" ] || fail "make $target as nobody: built before stopping"
  grep -q "^Debian packages that make $target needs are not installed (tools/packages.txt); type: sudo apt-get install $missing$" \
    "$work/out" || fail "make $target as nobody: $(cat "$work/out")"
done

finish
