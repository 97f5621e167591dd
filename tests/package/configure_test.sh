#!/usr/bin/env bash
# Configuring without the tests, as make demo, install and package do: no
# GoogleTest is looked for and no test target exists. With the tests on and
# GoogleTest missing, configuring stops and says what to install.
# Usage: configure_test.sh SOURCE_DIRECTORY
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

cmake -S "$source_dir" -B "$work/programs" -DWRDFRQ_TESTS=OFF > "$work/programs.log" 2>&1 ||
  { cat "$work/programs.log"; echo "FAIL: configuring without the tests"; exit 1; }
! grep -qi 'gtest' "$work/programs/CMakeCache.txt" || fail "GoogleTest was looked for without the tests"
cmake --build "$work/programs" --target help > "$work/targets" 2>&1 || fail "no target list"
grep -qx '\.\.\. programs' "$work/targets" || fail "no target programs"
! grep -E '_tests?$' "$work/targets" || fail "test targets without the tests"

# GoogleTest taken away: configuring with the tests fails, and says why.
cmake -S "$source_dir" -B "$work/no_gtest" -DWRDFRQ_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  > "$work/no_gtest.log" 2>&1 && fail "configured with the tests but without GoogleTest"
grep -q 'GoogleTest is not installed' "$work/no_gtest.log" || { cat "$work/no_gtest.log"; fail "no word that GoogleTest is missing"; }
grep -q 'libgtest-dev' "$work/no_gtest.log" || fail "no word of the package to install"

[ $failures -eq 0 ] || exit 1
echo "PASS"
