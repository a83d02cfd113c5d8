#!/usr/bin/env bash
# Quitting is orderly: the real zelk program in its GTK window on a virtual X server, with a
# channel joined and text arriving (a friend's messages and the client's own timer) while it
# quits, ends with status 0 every time and without a sanitizer report. The runs quit in turn with
# a typed /quit, the window's close button and SIGTERM. Several clients run side by side, each
# run under a nick of its own (short enough for the server's nine characters whatever the
# number of runs), so that many runs take little time; the lanes start apart, so that the server
# does not see all of them quit at once.
# Usage (under xvfb-run): quit_stress.sh PATH_TO_ZELK
# ZELK_QUIT_RUNS sets the number of runs (50), ZELK_QUIT_LANES how many run at once (5).
set -u
zelk=$(realpath "$1")
runs=${ZELK_QUIT_RUNS:-50}
lanes=${ZELK_QUIT_LANES:-5}
here=$(dirname "$(realpath "$0")")
. "$here/e2e_lib.sh"
flood_pid= drain_pid=
lane_pids=()
stop_children() {
  local pid
  for pid in $flood_pid $drain_pid "${lane_pids[@]}"; do kill "$pid" 2>/dev/null; done
}
e2e_cleanup_hooks+=(stop_children)
# Leak reports would be GTK's and fontconfig's; every other check stays on.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1

start_ngircd
friend_connect
# Text keeps arriving in the channel; the friend's own lines are only drained.
(while :; do printf 'PRIVMSG #test :line %s\r\n' "$RANDOM"; sleep 0.1; done >&3) &
flood_pid=$!
(cat <&3 >/dev/null) &
drain_pid=$!

# RUN: one client from start to quit; prints nothing on success.
one_run() {
  local run=$1 home="$dir/run$1" zelk_pid window status
  mkdir -p "$home"
  printf 'set logfile %s/session.log\nset log on\ntimer -repeat -1 0.05 echo tick\n' "$home" \
    >"$home/.zelkrc"
  # A new window takes the focus, and keys reach only the window that has it: one lane at a time
  # opens a window or gives the focus and types.
  flock "$lock_fd"
  (cd "$home" && HOME="$home" exec "$zelk" -c '#test' "quit$run" "127.0.0.1:$port" \
    </dev/null >"$home/zelk.out" 2>&1) &
  zelk_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$zelk_pid" | head -n 1)
  flock -u "$lock_fd"
  if ! file_waits_for "$home/session.log" 'has joined channel #test' 300; then
    echo "run $run: the client did not join"
    kill -9 "$zelk_pid" 2>/dev/null
    return
  fi
  sleep 0.3
  case $((run % 3)) in
    0) # Keys go to whichever window has the focus, and a window another lane has just opened can
       # take it between our focusing and our typing: type again while the client is still up.
       for _ in 1 2 3; do
         flock "$lock_fd"
         window=$(xdotool search --onlyvisible --pid "$zelk_pid" 2>/dev/null | head -n 1)
         xdotool windowfocus --sync "$window" && xdotool type --window "$window" --delay 5 '/quit bye' &&
           xdotool key --window "$window" Return
         flock -u "$lock_fd"
         for _ in $(seq 40); do kill -0 "$zelk_pid" 2>/dev/null || break 2; sleep 0.05; done
       done ;;
    1) # As above: the window found at the start can be one of GTK's short-lived ones.
       for _ in 1 2 3; do
         window=$(xdotool search --onlyvisible --pid "$zelk_pid" 2>/dev/null | head -n 1)
         [ -n "$window" ] && python3 "$here/close_window.py" "$window"
         for _ in $(seq 40); do kill -0 "$zelk_pid" 2>/dev/null || break 2; sleep 0.05; done
       done ;;
    2) kill -TERM "$zelk_pid" ;;
  esac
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
  if [ "$status" != 0 ] || sanitizer_report "$home/zelk.out"; then
    echo "run $run: status $status"
    tail -n 3 "$home/session.log" | sed 's/^/  log: /'
    grep -m 5 -E 'ERROR: AddressSanitizer|runtime error:|SUMMARY' "$home/zelk.out"
    tail -n 5 "$home/zelk.out" | sed 's/^/  out: /'
    tail -n 8 "$home/vintrel.log" | sed 's/^/  front end: /'
  fi
}

# LANE: the runs whose number leaves this remainder.
one_lane() {
  local run lock_fd
  exec {lock_fd}>"$dir/focus.lock"
  for ((run = $1; run <= runs; run += lanes)); do
    one_run "$run"
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$dir/run$run"
  done
}

for lane in $(seq "$lanes"); do
  one_lane "$lane" >"$dir/lane$lane.report" 2>&1 &
  lane_pids+=($!)
  sleep 0.7
done
wait "${lane_pids[@]}"
lane_pids=()
failures=$(cat "$dir"/lane*.report | grep -c '^run ')
cat "$dir"/lane*.report >&2
echo "quit_stress: $((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
