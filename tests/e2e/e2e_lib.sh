# What the end-to-end scripts share: a scratch directory, a throw-away ngircd on 127.0.0.1 with
# one pre-made channel (#test), and a second client on descriptor 3. Sourced, not run.
# After sourcing: $dir, $port; start_ngircd, friend_connect, friend_waits_for, file_waits_for,
# fail (running e2e_fail_hooks first), listening; the plain-mode client (plain_mode_setup,
# start_plain_client, typed, plain_client_ends); e2e_cleanup_hooks run at exit.
dir=$(mktemp -d /tmp/zelk-e2e-XXXXXX)
ngircd_pid=
e2e_cleanup_hooks=()
e2e_fail_hooks=()
e2e_cleanup() {
  local hook
  for hook in "${e2e_cleanup_hooks[@]}"; do $hook; done
  [ -n "$ngircd_pid" ] && kill "$ngircd_pid" 2>/dev/null
  exec 3>&-
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept: $dir" >&2; else rm -rf "$dir"; fi
}
trap e2e_cleanup EXIT
fail() {
  local hook
  echo "FAIL: $*" >&2
  for hook in "${e2e_fail_hooks[@]}"; do $hook; done
  [ -f "$dir/session.log" ] && sed 's/^/  log: /' "$dir/session.log" >&2
  exit 1
}
listening() { (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A free port and a throw-away ngircd with the channel #test, taking any number of clients.
# $ngircd_global and $ngircd_limits, when set, hold more lines of its [Global] and [Limits]
# sections.
start_ngircd() {
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    listening "$port" || break
  done
  {
    printf '[Global]\nName = irc.e2e.test\nInfo = zelk e2e\nListen = 127.0.0.1\nPorts = %s\n' "$port"
    printf 'PidFile = %s/ngircd.pid\n%s' "$dir" "${ngircd_global:-}"
    [ "$(id -u)" -eq 0 ] && printf 'ServerUID = 65534\nServerGID = 65534\n'
    printf '[Limits]\nMaxConnectionsIP = 0\n%s' "${ngircd_limits:-}"
    printf '[Options]\nPAM = no\nIdent = no\nDNS = no\n[Channel]\nName = #test\n'
  } >"$dir/ngircd.conf"
  /usr/sbin/ngircd -n -f "$dir/ngircd.conf" >"$dir/ngircd.out" 2>&1 &
  ngircd_pid=$!
  for _ in $(seq 100); do listening "$port" && break; sleep 0.1; done
  listening "$port" || fail "ngircd did not start: $(cat "$dir/ngircd.out")"
}

# The second client, nick "friend", joined to #test, on descriptor 3.
friend_connect() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'NICK friend\r\nUSER friend 0 * :Friend\r\n' >&3
  friend_waits_for ' 001 ' || fail "the second client was not welcomed"
  printf 'JOIN #test\r\n' >&3
  friend_waits_for ' 366 ' || fail "the second client could not join"
}

# PATTERN [SECONDS]: reads the friend's lines (answering PING) until one matches; that line is
# then in $friend_line. A line read only in part when the time is up is kept for the next call.
friend_partial=
friend_waits_for() {
  local line=$friend_partial part deadline=$((SECONDS + ${2:-15}))
  friend_partial=
  while [ $SECONDS -lt $deadline ]; do
    # A read that times out mid-line keeps what it read: the rest of the line comes next.
    if ! IFS= read -r -t 2 part <&3; then
      line+=$part
      continue
    fi
    line+=$part
    line=${line%$'\r'}
    case $line in PING*) printf 'PONG %s\r\n' "${line#PING }" >&3 ;; esac
    if [[ $line =~ $1 ]]; then
      friend_line=$line
      return 0
    fi
    line=
  done
  friend_partial=$line
  return 1
}

# FILE PATTERN [TENTHS]: waits until a line of FILE matches.
file_waits_for() {
  for _ in $(seq "${3:-100}"); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# Starts $zelk in its window as "tester" joining #test on the server start_ngircd started, with
# its session log in $dir/session.log and its output in $dir/zelk.out. zelk_pid is its pid until
# the test clears it; a client still running at exit is killed.
start_channel_client() {
  printf 'set logfile %s/session.log\nset log on\n' "$dir" >"$dir/.zelkrc"
  (cd "$dir" && HOME="$dir" exec "$zelk" -c '#test' tester "127.0.0.1:$port" \
    </dev/null >"$dir/zelk.out" 2>&1) &
  zelk_pid=$!
  e2e_cleanup_hooks+=(stop_channel_client)
}
stop_channel_client() { [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null; }

# The client without a display, in its plain standard-output mode, run from $dir as its home;
# stop_plain_client kills one still running at exit.
plain_mode_setup() {
  zelk_pid=
  e2e_cleanup_hooks+=(stop_plain_client)
  export ASAN_OPTIONS=detect_leaks=0
  unset DISPLAY WAYLAND_DISPLAY
  cd "$dir" || exit 1
  export HOME=$dir
}
stop_plain_client() { [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null; }

# [ARGUMENTS...]: starts $zelk in plain mode with the arguments, by default as "tester" on the
# server start_ngircd started, and waits for its welcome: its output goes to out.txt and err.txt,
# the lines it is typed come from the fifo on descriptor 4 (typed LINE...).
start_plain_client() {
  mkfifo typed
  [ $# -gt 0 ] || set -- -q tester "127.0.0.1:$port"
  "$zelk" "$@" <typed >out.txt 2>err.txt &
  zelk_pid=$!
  exec 4>typed
  file_waits_for out.txt 'Welcome' 150 || fail "not welcomed: $(cat out.txt)"
}
typed() { printf '%s\n' "$@" >&4; }

# After a typed /quit: the client ends with status 0.
plain_client_ends() {
  wait "$zelk_pid"
  local status=$?
  zelk_pid=
  exec 4>&-
  [ "$status" -eq 0 ] || fail "zelk exited with $status"
}

# FILE: true when FILE holds a sanitizer report or one of glibc's heap or stack messages.
sanitizer_report() {
  grep -q -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|corrupted|double free|free\(\): |malloc\(\): |realloc\(\): |munmap_chunk|stack smashing' "$1"
}
