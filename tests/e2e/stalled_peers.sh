#!/usr/bin/env bash
# Peers that stop reading never hold the client. In plain mode: a child that does not read its
# input is fed far more than a pipe holds while typed lines are still handled at once; then, with
# the server stopped (a fake one, which does not throttle what it reads), 15,000 lines are sent,
# typed lines are still handled, the window says the server is not reading, and once the server
# runs again every line reaches it, in order.
# Usage: stalled_peers.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
. "$here/e2e_lib.sh"
zelk_pid=
server_pid=
stop_zelk() { [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null; }
stop_server() { [ -n "$server_pid" ] && kill -CONT "$server_pid" && kill "$server_pid"; } 2>/dev/null
e2e_cleanup_hooks+=(stop_zelk stop_server)
export ASAN_OPTIONS=detect_leaks=0
unset DISPLAY WAYLAND_DISPLAY
cd "$dir" || exit 1
export HOME=$dir

python3 "$here/slow_server.py" port received >server.out 2>&1 &
server_pid=$!
file_waits_for port '[0-9]' || fail "the fake server did not start: $(cat server.out)"
mkfifo typed
"$zelk" -q tester "127.0.0.1:$(cat port)" <typed >out.txt 2>err.txt &
zelk_pid=$!
exec 4>typed
file_waits_for out.txt 'Welcome' 150 || fail "not welcomed: $(cat out.txt)"
printf '/join #test\n' >&4
file_waits_for received 'JOIN #test' || fail "no join: $(cat received)"

# A child that sleeps instead of reading: 1,000 lines of 200 bytes, then a typed line.
printf '/exec -name slow sleep 60\n' >&4
file_waits_for out.txt 'is now called slow' || fail "no child: $(cat out.txt)"
printf '/eval fe ($jot(1 1000)) n {^exec -in %%slow $repeat(200 x)}\n' >&4
printf '/echo typed-while-the-child-sleeps\n' >&4
file_waits_for out.txt 'typed-while-the-child-sleeps' 50 ||
  fail "a typed line waited for the child: $(tail -c 300 out.txt)"
grep -q 'Was unable to write text' out.txt && fail "text for the child was refused"
printf '/exec -9 %%slow\n' >&4
file_waits_for out.txt 'terminated with signal KILL' || fail "the child did not end"

# The server stops reading: what the client cannot write waits, and the client goes on.
kill -STOP "$server_pid"
printf '/eval fe ($jot(1 15000)) n {quote PRIVMSG #test :$n $repeat(380 y)}\n' >&4
printf '/echo typed-while-the-server-sleeps\n' >&4
file_waits_for out.txt 'typed-while-the-server-sleeps' 100 ||
  fail "a typed line waited for the server: $(tail -c 300 out.txt)"
# A server that takes nothing for a while is said not to be reading (on a pass of the loop,
# which a typed line makes).
for _ in $(seq 30); do
  grep -q 'is not reading' out.txt && break
  printf '/echo poke\n' >&4
  sleep 1
done
grep -q 'Server 127.0.0.1 is not reading: [0-9]* bytes wait to be sent$' out.txt ||
  fail "the stall was not told: $(grep -a 'not reading' out.txt)"
kill -CONT "$server_pid"
file_waits_for received 'PRIVMSG #test :15000 ' 300 ||
  fail "the last line did not arrive: $(tail -c 300 received)"
grep -o '^PRIVMSG #test :[0-9]*' received | cut -d: -f2 >numbers
seq 1 15000 | cmp -s - numbers || fail "the lines came out of order or not all: $(wc -l <numbers)"

printf '/quit\n' >&4
wait "$zelk_pid"
status=$?
zelk_pid=
exec 4>&-
[ "$status" -eq 0 ] || fail "zelk exited with $status"
sanitizer_report err.txt && fail "sanitizer: $(cat err.txt)"
echo "stalled_peers: 3 passed, 0 failed"
