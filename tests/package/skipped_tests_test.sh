#!/usr/bin/env bash
# What make test says of tests that did not run: a scratch ctest project with
# a GoogleTest-style skip, a skip by status 77 and a test that runs, its
# results read by tools/skipped-tests, which must name the two skipped tests
# with their reasons and nothing else. And under CI=true the Unicode check's
# generator fails where it would skip for want of unicode-data.
# Usage: skipped_tests_test.sh SOURCE_DIRECTORY PYTHON
set -u
source_dir=$1 python=$2
. "$(dirname "$0")/../shell_test_helpers.sh"

mkdir "$work/project"
cat > "$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME Browser.Screenshot COMMAND sh -c "echo 'page_test.cpp:12: Skipped'; echo 'no headless browser (package chromium)'; echo '[  SKIPPED ] Browser.Screenshot (0 ms)'")
set_tests_properties(Browser.Screenshot PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME data_check COMMAND sh -c "echo 'the data is absent (package unicode-data); nothing to compare' >&2; exit 77")
set_tests_properties(data_check PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME runs COMMAND sh -c "echo 'a line that is no reason'")
CMAKE
cmake -S "$work/project" -B "$work/build" > "$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
(cd "$work/build" && ctest --output-junit results.xml > ctest.log 2>&1) || { cat "$work/build/ctest.log"; fail "ctest"; }
"$python" "$source_dir/tools/skipped-tests" "$work/build/results.xml" > "$work/list" 2>&1 || fail "skipped-tests ended with status $?"
printf '%s\n' "" "2 test(s) skipped:" \
  "  Browser.Screenshot: no headless browser (package chromium)" \
  "  data_check: the data is absent (package unicode-data); nothing to compare" > "$work/expected"
diff "$work/expected" "$work/list" || fail "the list of skipped tests"

# Every test ran: nothing is said.
sed -i '/SKIP/d; /Skipped/d; /data_check/d; /Browser/d' "$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/build" > "$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
(cd "$work/build" && rm -f results.xml && ctest --output-junit results.xml > ctest.log 2>&1) || fail "ctest, nothing skipped"
[ -z "$("$python" "$source_dir/tools/skipped-tests" "$work/build/results.xml")" ] || fail "a list although every test ran"

# The Unicode check without its data: skipped outside CI, failed under CI.
generator="$source_dir/tools/gen_unicode_tables.py"
env -u CI "$python" "$generator" --check --data-dir "$work/absent" 2> /dev/null
[ $? -eq 77 ] || fail "outside CI the check without data does not skip (status 77)"
CI=true "$python" "$generator" --check --data-dir "$work/absent" 2> "$work/err"
status=$?
[ $status -eq 2 ] || fail "under CI the check without data ends with status $status, not 2"
grep -q "unicode-data" "$work/err" || fail "under CI the check does not name the package: $(cat "$work/err")"

finish
