#!/usr/bin/env bash
# SIGTERM and SIGHUP end the client within moments whatever builtin holds it, and the session
# log still gets its closing line: a match with back-references over a long text, and the open
# of a fifo that nobody writes. The client runs in plain mode with its input from a fifo.
# Usage: fatal_signal.sh PATH_TO_ZELK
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
mkfifo nobody_writes

# SIGNAL BUILTIN: starts the client with its session log, runs the builtin after a marker and
# sends the signal once the marker is shown.
ends_during() {
  local sig=$1 builtin=$2
  rm -f typed session.log
  mkfifo typed
  "$zelk" -q -s tester <typed >out.txt 2>err.txt &
  zelk_pid=$!
  exec 4>typed
  printf '/set logfile %s/session.log\n/set log on\n' "$dir" >&4
  file_waits_for out.txt 'Starting logfile' || fail "no session log: $(cat out.txt)"
  printf '/eval echo started;%s\n' "$builtin" >&4
  file_waits_for session.log '^started' || fail "the builtin did not start: $(cat out.txt)"
  sleep 0.2
  kill "-$sig" "$zelk_pid"
  local ended=
  for _ in $(seq 100); do
    kill -0 "$zelk_pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  exec 4>&-
  [ -n "$ended" ] || fail "SIG$sig did not end the client during: $builtin"
  wait "$zelk_pid"
  zelk_pid=
  tail -1 session.log | grep -q '^IRC log ended ' ||
    fail "SIG$sig during $builtin: the log was not closed: $(tail -2 session.log)"
}

backrefs='echo $regexec($regcomp((.*)(.*)(.*)(.*)(.*)\\5\\4\\3\\2\\1x) $repeat(400 ab))'
fifo="echo \$open($dir/nobody_writes R)"
ends_during TERM "$backrefs"
ends_during HUP "$backrefs"
ends_during TERM "$fifo"
echo "fatal_signal: 3 passed, 0 failed"
