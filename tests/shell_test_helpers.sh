# Sourced by the shell tests: a scratch directory $work removed at exit,
# failures counted by `fail`, and `finish` to end with the verdict.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
finish() {
  [ $failures -eq 0 ] || exit 1
  echo "PASS"
}
