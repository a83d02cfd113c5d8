#!/usr/bin/env bash
# Quitting is orderly: the real zelk program in its GTK window on a virtual X server, with a
# channel joined and text arriving (a friend's messages and the client's own timer) while it
# quits, ends with status 0 every time and without a sanitizer report. Odd runs quit with a
# typed /quit, even runs with SIGTERM.
# Usage (under xvfb-run): quit_stress.sh PATH_TO_ZELK; ZELK_QUIT_RUNS sets the number of runs.
set -u
zelk=$(realpath "$1")
runs=${ZELK_QUIT_RUNS:-50}
. "$(dirname "$0")/e2e_lib.sh"
zelk_pid= flood_pid=
stop_children() {
  [ -n "$flood_pid" ] && kill "$flood_pid" 2>/dev/null
  [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null
}
e2e_cleanup_hooks+=(stop_children)
# Leak reports would be GTK's and fontconfig's; every other check stays on.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1

start_ngircd
friend_connect
printf 'set logfile %s/session.log\nset log on\ntimer -repeat -1 0.05 echo tick\n' "$dir" \
  >"$dir/.zelkrc"

failures=0
for run in $(seq "$runs"); do
  rm -f "$dir/session.log"
  (cd "$dir" && HOME="$dir" exec "$zelk" -c '#test' tester "127.0.0.1:$port" \
    </dev/null >"$dir/zelk.out" 2>&1) &
  zelk_pid=$!
  if ! friend_waits_for ':tester!.* JOIN :?#test'; then
    fail "run $run: the client did not join"
  fi
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vintrel' | head -n 1)
  [ -n "$window" ] || fail "run $run: no window appeared"
  # Text keeps arriving while the client quits.
  (for i in $(seq 40); do printf 'PRIVMSG #test :line %s of run %s\r\n' "$i" "$run"; sleep 0.02; done >&3) &
  flood_pid=$!
  sleep 0.3
  if [ $((run % 2)) -eq 1 ]; then
    xdotool windowfocus "$window" 2>/dev/null
    xdotool type --window "$window" --delay 5 '/quit bye' && xdotool key --window "$window" Return
  else
    kill -TERM "$zelk_pid"
  fi
  status=timeout
  for _ in $(seq 200); do
    if ! kill -0 "$zelk_pid" 2>/dev/null; then
      wait "$zelk_pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  [ "$status" = timeout ] && kill -9 "$zelk_pid" 2>/dev/null
  zelk_pid=
  wait "$flood_pid" 2>/dev/null
  flood_pid=
  friend_waits_for ':tester!.* QUIT' 5 >/dev/null
  if [ "$status" != 0 ] || sanitizer_report "$dir/zelk.out"; then
    failures=$((failures + 1))
    echo "run $run: status $status" >&2
    grep -m 5 -E 'ERROR: AddressSanitizer|runtime error:|SUMMARY' "$dir/zelk.out" >&2
  fi
done
echo "quit_stress: $((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
