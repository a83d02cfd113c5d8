#!/usr/bin/env bash
# Without a display the client runs in its plain standard-output mode: it says on standard error
# why there is no window, prints to standard output, takes typed lines from standard input and
# ends on /quit or at the end of its input. Then the same against a local ngircd: it joins,
# talks, shows the channel's text, keeps it in its logs and quits.
# Usage: plain_mode.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
zelk_pid=
stop_zelk() { [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null; }
e2e_cleanup_hooks+=(stop_zelk)
export ASAN_OPTIONS=detect_leaks=0
unset DISPLAY WAYLAND_DISPLAY
cd "$dir" || exit 1
export HOME=$dir

# Lines from a pipe: /echo prints, /quit ends the client with status 0.
printf '/echo hi\n/quit\n' | timeout 20 "$zelk" -q -s tester >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "piped /quit: status $status: $(cat err.txt)"
grep -qx 'hi' out.txt || fail "no 'hi' on standard output: $(cat out.txt)"
grep -q 'no window (DISPLAY is not set)' err.txt || fail "no word on standard error: $(cat err.txt)"

# The end of the input ends the client too.
printf '/echo bye\n' | timeout 20 "$zelk" -q -s tester >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "end of input: status $status"
grep -q 'EOF from stdin' out.txt || fail "no word of the end of input: $(cat out.txt)"

# A session: typed lines come from a fifo that this script writes as the user types.
start_ngircd
friend_connect
mkfifo typed
"$zelk" -q tester "127.0.0.1:$port" <typed >out.txt 2>err.txt &
zelk_pid=$!
exec 4>typed
file_waits_for out.txt 'Welcome' 150 || fail "not welcomed: $(cat out.txt)"
printf '/join #test\n' >&4
friend_waits_for ':tester!.* JOIN :?#test' || fail "the second client did not see the join"
# Text typed before the client has seen its own join would have no channel to go to.
file_waits_for out.txt 'has joined channel #test' || fail "the join was not shown: $(cat out.txt)"
# The shown lines go to the LOG files and the window's log too.
printf '/log new filename chan.log add #test on\n/window logfile win.log log on\n' >&4
file_waits_for out.txt 'Starting logfile .*win.log' || fail "the window log did not start: $(cat out.txt)"
printf 'hello from plain mode\n' >&4
friend_waits_for 'PRIVMSG #test :hello from plain mode' || fail "the line did not reach the channel"
printf 'PRIVMSG #test :hi tester\r\n' >&3
file_waits_for out.txt 'friend.*hi tester' || fail "the reply was not shown: $(cat out.txt)"
# A session without TLS or a cipher never loads OpenSSL; the first cipher loads libcrypto alone.
maps=$(cat "/proc/$zelk_pid/maps")
case $maps in *libcrypto.so*|*libssl.so*) fail "a plain session mapped OpenSSL" ;; esac
printf '/eval echo enciphered:$xform("+AES +B64" secret hello)\n' >&4
file_waits_for out.txt 'enciphered:[A-Za-z0-9+/]' || fail "no enciphered text: $(cat out.txt)"
maps=$(cat "/proc/$zelk_pid/maps")
case $maps in *libcrypto.so*) ;; *) fail "the first cipher did not load libcrypto" ;; esac
case $maps in *libssl.so*) fail "a cipher loaded libssl" ;; esac
printf '/quit see you\n' >&4
friend_waits_for ':tester!.* QUIT :.*see you' || fail "the second client did not see the quit"
wait "$zelk_pid"
status=$?
zelk_pid=
exec 4>&-
[ "$status" -eq 0 ] || fail "zelk exited with $status"
for log in chan.log win.log; do
  for line in 'hello from plain mode' 'friend.*hi tester' '^IRC log ended'; do
    grep -q -- "$line" "$log" || fail "$log has no '$line': $(cat "$log")"
  done
done
echo "plain_mode: 3 passed, 0 failed"
