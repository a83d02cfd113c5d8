#!/usr/bin/env bash
# LeakSanitizer over whole sessions against a local ngircd: what is still allocated at the exit
# is the same after one reconnect as after four, so nothing is lost per connection (the blocks
# left are made once per run, or belong to the connection still open at the exit).
# Usage: leak_check.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
plain_mode_setup
export ASAN_OPTIONS=detect_leaks=1
start_ngircd
friend_connect

# RECONNECTS: a session in its own directory that joins #test, disconnects and comes back
# RECONNECTS times, joining again each time, and quits; its LeakSanitizer report is then in
# $dir/runRECONNECTS/err.txt.
session() {
  local run="$dir/run$1" i
  mkdir "$run" && cd "$run" || exit 1
  HOME=$run start_plain_client
  for i in $(seq 0 "$1"); do
    if [ "$i" -gt 0 ]; then
      typed /disconnect
      friend_waits_for ':tester!.* QUIT' 40 || fail "no quit before reconnect $i: $(tail out.txt)"
      typed /reconnect
      for _ in $(seq 150); do [ "$(grep -c Welcome out.txt)" -gt "$i" ] && break; sleep 0.1; done
      [ "$(grep -c Welcome out.txt)" -gt "$i" ] || fail "reconnect $i: $(tail out.txt)"
    fi
    typed '/join #test'
    friend_waits_for ':tester!.* JOIN' 40 || fail "no join $i: $(tail out.txt)"
    typed "/msg #test hello $i"
    friend_waits_for "PRIVMSG #test :hello $i" 40 || fail "no line $i: $(tail out.txt)"
  done
  typed /quit
  # The status says that leaks were found; what counts here is which.
  wait "$zelk_pid"
  zelk_pid=
  exec 4>&-
  friend_waits_for ':tester!.* QUIT' 40 || fail "no quit at the end: $(tail out.txt)"
  grep -q -E 'ERROR: AddressSanitizer|runtime error:' err.txt && fail "sanitizer: $(cat err.txt)"
}

# REPORT: one line per place of allocation, "BLOCKS PLACE", the blocks left summed over the
# report's entries (direct and indirect) whose first six frames are at the source lines of PLACE.
blocks_by_place() {
  awk '/leak of .* object\(s\) allocated from:/ { flush(); blocks = $(NF - 3); frames = ""; next }
       blocks && /^ *#[0-9]+ / && n < 6 { frames = frames "|" $NF; n++; next }
       { flush() }
       function flush() { if (blocks) sum[frames] += blocks; blocks = 0; n = 0 }
       END { flush(); for (f in sum) print sum[f], f }' "$1" | sort -k2,2
}

session 1
session 4
blocks_by_place "$dir/run1/err.txt" >"$dir/once.txt"
blocks_by_place "$dir/run4/err.txt" >"$dir/four.txt"
echo "leak_check: places with blocks left: $(wc -l <"$dir/once.txt") after 1 reconnect," \
  "$(wc -l <"$dir/four.txt") after 4"
# A place that loses even one block per reconnect has three more after four than after one; the
# connection open at the exit may or may not have gone by then, a difference of one.
grown=$(join -1 2 -2 2 -a 2 -e 0 -o 0,1.1,2.1 "$dir/once.txt" "$dir/four.txt" |
  awk '$3 - $2 >= 3')
[ -z "$grown" ] || fail "blocks lost per reconnect (place, after 1, after 4): $grown"
echo "leak_check: passed"
