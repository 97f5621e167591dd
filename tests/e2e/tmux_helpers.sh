# Shared by the tmux tests, sourced after setting `session`: a tmux server
# of their own, a scratch directory `work`, failures counted by `fail`, and
# the screen of the session, polled by `wait_for`.
command -v tmux > /dev/null || { echo "tmux is not installed"; exit 1; }
work=$(mktemp -d)
socket="wrdfrq_${session}_$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmx kill-server 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
# Each start gets a server of its own: a server told to stop can still take
# a connection while it exits, and a session started on it dies with it.
servers=0
fresh_server() {
  tmx kill-server 2> /dev/null
  servers=$((servers + 1))
  socket="wrdfrq_${session}_$$_$servers"
}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tmx capture-pane -p -t "$session" "$@"; }
wait_for() {  # a text on the screen, at most 30 s
  for _ in $(seq 1 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; return 1
}
# The program's dialogue: past the first screen to the prompt; leaving the
# prompt with two Esc keys (sent together: the key decoder reads Esc Esc as
# two keys, while Esc directly followed by another key is Alt with that key).
to_prompt() {
  tmx send-keys -t "$session" ' '
  wait_for "Type filename without extension :"
}
esc_esc() {
  tmx send-keys -t "$session" Escape Escape
}
# A window of the session resized, and waited for until tmux has it.
resize() {
  tmx resize-window -t "$session" -x "$1" -y "$2"
  for _ in $(seq 1 100); do
    [ "$(tmx display -p -t "$session" '#{pane_width}x#{pane_height}')" = "$1x$2" ] && return 0
    sleep 0.1
  done
  fail "the window did not become $1x$2"
}
# A file with content in the run directory "$work/run", at most 60 s.
wait_file() {
  for _ in $(seq 1 600); do
    [ -s "$work/run/$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# About BYTES of generated words, lines of 5 to 40 words, CR LF, from the
# random SEED: a run long enough to be met in the middle.
words_text() {
  awk -v seed="$1" -v bytes="$2" 'BEGIN {
    srand(seed)
    while (size < bytes) {
      n = 5 + int(rand() * 36); line = ""
      for (i = 0; i < n; i++) line = line (i ? " " : "") "w" int(rand() * rand() * 60000)
      line = line "\r"; print line; size += length(line) + 1
    }
  }'
}
# The "Open error" box of a missing TEXT.txt, row by row.
box_rows=(
  "┌──────────────────────────────────────┐"
  "│ Error SDF/1001  Open error: TEXT.txt │"
  "│             (DOS Error 2)            │"
  "│                                      │"
  "│       Quit    Retry    Default       │"
  "└──────────────────────────────────────┘"
)
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "PASS"
}
