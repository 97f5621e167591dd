#!/usr/bin/env bash
# Progress in the window title: during a run over some 40 MB of text the
# title (tmux's pane title) reads "wrdfrq: <place>/4 <stage> <n>%" (no
# stopword.txt: four stages), goes from stage to stage in order and never
# back within one, while the screen stays the third screen cell for cell; after
# every kind of end (normal, Quit, Esc Esc, Alt+C, a request to end by
# signal, a crash) the title set before the run is back.
# Usage: terminal_title_tmux_test.sh WRDFRQ_BINARY
set -u
binary=$(realpath "$1")
session=title
. "$(dirname "$0")/tmux_helpers.sh"

# About 40 MB of words, lines of 5 to 40 words, CR LF; no word near the
# count a 6-digit field can hold.
words_text 7 40000000 > "$work/TEXT.txt"

cat > "$work/parent.sh" << 'EOF'
printf '\033]2;before-run\007'
ulimit -c 0
sh -c 'echo $$ > pid; exec "$0"' "$1"
echo $? > status
exec sleep 600
EOF

title() { tmx display -p -t title '#{pane_title}'; }
wait_progress() {  # until the title shows progress, at most 60 s
  for _ in $(seq 1 600); do
    case "$(title)" in "wrdfrq: "*) return 0 ;; esac
    sleep 0.1
  done
  fail "no progress in the title: '$(title)'"
}
start() {  # with_text
  fresh_server
  mkdir -p "$work/run" && rm -f "$work/run/"*
  [ "$1" = yes ] && ln -s "$work/TEXT.txt" "$work/run/TEXT.txt"
  tmx new-session -d -s title -x 80 -y 25 -c "$work/run" "sh '$work/parent.sh' '$binary'"
  wait_for "Press any key to continue..."
  [ "$(title)" = before-run ] || fail "the title before the run is '$(title)'"
}
to_work() {
  to_prompt && tmx send-keys -t title Enter
}
third_screen=$(printf '\n\n\nThe program is working.\n'; for _ in $(seq 5 25); do echo; done)
ended() {  # case name, expected status: the status, then the title of before
  local name=$1
  for _ in $(seq 1 1200); do [ -s "$work/run/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/run/status" 2> /dev/null)" = "$2" ] ||
    fail "$name: exit status '$(cat "$work/run/status" 2> /dev/null)', expected $2"
  [ "$(title)" = before-run ] || fail "$name: the title after the end is '$(title)'"
}

# --- A whole run -----------------------------------------------------------------
start yes
to_work
wait_for "The program is working."
seen="$work/titles"
: > "$seen"
while [ ! -s "$work/run/status" ]; do
  title >> "$seen"
  if [ "$(screen)" != "$third_screen" ]; then
    [ -s "$work/run/status" ] || { fail "the screen left the third screen while working"; screen; break; }
  fi
  sleep 0.1
done
ended "normal end" 0
[ "$(screen)" = "$third_screen" ] || fail "the screen after the run is not the third screen"
progress=$(grep '^wrdfrq: ' "$seen" | sort -u)
echo "titles seen:" $(echo "$progress" | wc -l)
bad=$(echo "$progress" |
  grep -vE '^wrdfrq: (1/4 importing|2/4 splitting|3/4 counting|4/4 ranking) ([0-9]|[1-9][0-9]|100)%$')
[ -z "$bad" ] || fail "titles not of the form 'wrdfrq: <place>/4 <stage> <n>%': $bad"
[ "$(echo "$progress" | wc -l)" -ge 5 ] || fail "too few distinct titles: $progress"
[ "$(echo "$progress" | awk '{print $2}' | sort -u | wc -l)" -ge 2 ] || fail "progress of one stage only: $progress"
# In the order seen: the place never goes back, nor the share within a place.
backwards=$(grep '^wrdfrq: ' "$seen" | awk '{
  split($2, p, "/"); n = $NF + 0
  if (p[1] < place || (p[1] == place && n < share)) print "after " last ": " $0
  place = p[1]; share = n; last = $0
}')
[ -z "$backwards" ] || fail "the title went back: $backwards"

# --- Ends while working --------------------------------------------------------------
start yes
to_work
wait_progress
tmx send-keys -t title M-c
ended "Alt+C" 0

for signal in TERM INT SEGV; do
  start yes
  to_work
  wait_progress
  kill -"$signal" "$(cat "$work/run/pid")"
  [ "$signal" = SEGV ] && expected=$((128 + $(kill -l SEGV))) || expected=0
  ended "SIG$signal" "$expected"
done

# --- Ends before the work ------------------------------------------------------------
start no
to_work
wait_for "Default" && tmx send-keys -t title q
ended "Quit" 1

start no
to_prompt
esc_esc
ended "Esc Esc" 0

finish
