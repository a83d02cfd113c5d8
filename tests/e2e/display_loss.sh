#!/usr/bin/env bash
# The client does not outlive its display or its terminal: when the X server goes away, and on
# SIGHUP and SIGTERM, it sends its QUIT, closes its session log and ends with status 0.
# Usage: display_loss.sh PATH_TO_ZELK (it starts X servers of its own with Xvfb)
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
zelk_pid= xvfb_pid=
stop_children() {
  [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
e2e_cleanup_hooks+=(stop_children)
export ASAN_OPTIONS=detect_leaks=0

start_ngircd
friend_connect
printf 'set logfile %s/session.log\nset log on\n' "$dir" >"$dir/.zelkrc"

# An X server on a free display, then the client in a window on it.
start_client() {
  rm -f "$dir/display" "$dir/session.log"
  Xvfb -displayfd 5 -screen 0 800x600x24 5>"$dir/display" >"$dir/xvfb.out" 2>&1 &
  xvfb_pid=$!
  file_waits_for "$dir/display" '[0-9]' || fail "Xvfb did not start: $(cat "$dir/xvfb.out")"
  (cd "$dir" && DISPLAY=":$(cat "$dir/display")" HOME="$dir" exec "$zelk" -c '#test' tester \
    "127.0.0.1:$port" </dev/null >"$dir/zelk.out" 2>&1) &
  zelk_pid=$!
  friend_waits_for ':tester!.* JOIN :?#test' || fail "$1: the client did not join"
  file_waits_for "$dir/vintrel.log" 'entering PM message loop' || fail "$1: no window"
}

# HOW: after the client was ended that way.
ended_in_order() {
  friend_waits_for ':tester!.* QUIT' 10 || fail "$1: the client did not quit"
  case $friend_line in *'Client closed connection'*) fail "$1: no QUIT was sent" ;; esac
  local status=running
  for _ in $(seq 100); do
    if ! kill -0 "$zelk_pid" 2>/dev/null; then
      wait "$zelk_pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  zelk_pid=
  [ "$status" = 0 ] || fail "$1: zelk ended with $status: $(tail -n 3 "$dir/zelk.out")"
  tail -n 1 "$dir/session.log" | grep -q '^IRC log ended' || fail "$1: the session log was not closed"
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

start_client "display lost"
kill "$xvfb_pid"
ended_in_order "display lost"

for sig in HUP TERM; do
  start_client "SIG$sig"
  kill -"$sig" "$zelk_pid"
  ended_in_order "SIG$sig"
done
echo "display_loss: 3 passed, 0 failed"
