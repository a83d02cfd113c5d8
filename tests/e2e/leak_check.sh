#!/usr/bin/env bash
# LeakSanitizer over whole sessions against a local ngircd: what is still allocated at the exit
# is the same after one reconnect as after four, so nothing is lost per connection (the blocks
# left are made once per run).
# Usage: leak_check.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
plain_mode_setup
export ASAN_OPTIONS=detect_leaks=1
start_ngircd
friend_connect

# RECONNECTS: a session in its own directory that joins #test, disconnects and comes back
# RECONNECTS times, joining again each time, and quits; $left is then the number of blocks
# LeakSanitizer found still allocated at its exit.
session() {
  local run="$dir/run$1" i
  mkdir "$run" && cd "$run" || exit 1
  HOME=$run start_plain_client
  for i in $(seq 0 "$1"); do
    if [ "$i" -gt 0 ]; then
      typed /disconnect
      friend_waits_for ':tester!.* QUIT' || fail "no quit before reconnect $i"
      typed /reconnect
      for _ in $(seq 150); do [ "$(grep -c Welcome out.txt)" -gt "$i" ] && break; sleep 0.1; done
      [ "$(grep -c Welcome out.txt)" -gt "$i" ] || fail "reconnect $i: $(tail out.txt)"
    fi
    typed '/join #test'
    friend_waits_for ':tester!.* JOIN' || fail "no join $i"
    typed "/msg #test hello $i"
    friend_waits_for "PRIVMSG #test :hello $i" || fail "no line $i"
  done
  typed /quit
  # The status says that leaks were found; what counts here is which.
  wait "$zelk_pid"
  zelk_pid=
  exec 4>&-
  friend_waits_for ':tester!.* QUIT' || fail "no quit at the end"
  grep -q -E 'ERROR: AddressSanitizer|runtime error:' err.txt && fail "sanitizer: $(cat err.txt)"
  # "SUMMARY: AddressSanitizer: 8746 byte(s) leaked in 34 allocation(s)."; none: nothing left.
  left=$(sed -n 's/^SUMMARY: AddressSanitizer: .* leaked in \([0-9]*\) allocation.*/\1/p' err.txt)
  left=${left:-0}
}

session 1
once=$left
session 4
four=$left
echo "leak_check: blocks left after 1 reconnect: $once, after 4: $four"
# Each reconnect losing even one block would add three.
[ "$four" -lt $((once + 3)) ] || fail "blocks lost per reconnect: $once then $four: $(cat "$dir/run4/err.txt")"
echo "leak_check: passed"
