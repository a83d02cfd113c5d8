#!/usr/bin/env bash
# The editing and paging keys of the real window: Delete deletes the character under the cursor,
# Insert toggles overwriting, Page Up and Page Down page the channel's text back and forth, Home
# goes to its oldest line and End back to the newest. None of them types anything.
# Usage (under xvfb-run): keys.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
export ASAN_OPTIONS=detect_leaks=0

start_ngircd
friend_connect
start_channel_client
friend_waits_for ':tester!.* JOIN :?#test' || fail "the client did not join"
# Text typed before the client has seen its own join would have no channel to go to.
file_waits_for "$dir/session.log" 'has joined channel #test' || fail "the join was not shown"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vintrel' | head -n 1)
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
type_text() { xdotool type --window "$window" --delay 10 "$1"; }
keys() { xdotool key --window "$window" --delay 30 "$@"; }

type_text 'helXlo'
keys Left Left Left Delete Return
friend_waits_for 'PRIVMSG #test :hello$' || fail "Delete did not delete the character"
type_text 'abcd'
keys Left Left Insert
type_text 'XY'
keys Insert Return
friend_waits_for 'PRIVMSG #test :abXY$' || fail "Insert did not switch to overwriting"

# Paging: the text rows (the 640x400 window's 25 rows less the status bar and the input line)
# as a checksum of their pixels.
type_text '/for i from 1 to 60 {echo scroll line $i}'
keys Return
file_waits_for "$dir/session.log" 'scroll line 60' || fail "the lines were not shown"
text_rows() {
  import -window root -crop 640x368+0+0 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
# PREDICATE: waits until the text rows satisfy it ($now holds the checksum).
rows_become() {
  for _ in $(seq 40); do
    now=$(text_rows)
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}
# The newest lines, once the window has stopped changing.
newest=$(text_rows)
for _ in $(seq 20); do
  sleep 0.3
  now=$(text_rows)
  [ "$now" = "$newest" ] && break
  newest=$now
done
keys Prior
rows_become '[ "$now" != "$newest" ]' || fail "Page Up did not page back"
page_back=$now
keys Next
rows_become '[ "$now" = "$newest" ]' || fail "Page Down did not page forward again"
keys Home
rows_become '[ "$now" != "$newest" ] && [ "$now" != "$page_back" ]' ||
  fail "Home did not go to the oldest line"
keys End
rows_become '[ "$now" = "$newest" ]' || fail "End did not go back to the newest line"
type_text 'z'
keys Return
friend_waits_for 'PRIVMSG #test :z$' || fail "the paging keys left text in the input line"

type_text '/quit'
keys Return
friend_waits_for ':tester!.* QUIT' || fail "the client did not quit"
wait "$zelk_pid"
status=$?
zelk_pid=
[ "$status" -eq 0 ] || fail "zelk exited with $status"
echo "keys: 1 passed, 0 failed"
