#!/usr/bin/env bash
# Without a display the client runs in its plain standard-output mode: it says on standard error
# why there is no window, prints to standard output, takes typed lines from standard input and
# ends on /quit or at the end of its input. Then the same against a local ngircd: it joins,
# talks, shows the channel's text, keeps it in its logs and quits.
# Usage: plain_mode.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
plain_mode_setup

# Lines from a pipe: /echo prints, /quit ends the client with status 0.
printf '/echo hi\n/quit\n' | timeout 20 "$zelk" -q -s tester >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "piped /quit: status $status: $(cat err.txt)"
grep -qx 'hi' out.txt || fail "no 'hi' on standard output: $(cat out.txt)"
grep -q 'no window (DISPLAY is not set)' err.txt || fail "no word on standard error: $(cat err.txt)"

# Colour and attribute codes are not written to the terminal: the text is shown without them.
printf '/echo \002bold\002 \00304red\003 \026reverse\026 \037under\037\n/quit\n' |
  timeout 20 "$zelk" -q -s tester >out.txt 2>err.txt
grep -qx 'bold red reverse under' out.txt || fail "attribute codes reached the terminal: $(cat -A out.txt)"

# The switches that only print and exit say nothing about windows.
for switch in -h -v; do
  timeout 20 "$zelk" "$switch" </dev/null >out.txt 2>&1
  grep -q 'window' out.txt && fail "zelk $switch spoke of windows: $(cat out.txt)"
  grep -q 'zelk' out.txt || fail "zelk $switch printed nothing: $(cat out.txt)"
done

# The end of the input ends the client too.
printf '/echo bye\n' | timeout 20 "$zelk" -q -s tester >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "end of input: status $status"
grep -q 'EOF from stdin' out.txt || fail "no word of the end of input: $(cat out.txt)"

# A script file that is not UTF-8 is read in the scripts' encoding, CP437: the byte 0x82 is é.
printf 'echo cp437:\202t\n' >cp437.irc
printf '/quit\n' | timeout 20 "$zelk" -l "$dir/cp437.irc" -s tester >out.txt 2>err.txt
grep -qx 'cp437:ét' out.txt || fail "the CP437 byte was not read as é: $(cat out.txt)"

# A session: typed lines come from a fifo that this script writes as the user types.
start_ngircd
friend_connect
start_plain_client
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
plain_client_ends
for log in chan.log win.log; do
  for line in 'hello from plain mode' 'friend.*hi tester' '^IRC log ended'; do
    grep -q -- "$line" "$log" || fail "$log has no '$line': $(cat "$log")"
  done
done
echo "plain_mode: 6 passed, 0 failed"
