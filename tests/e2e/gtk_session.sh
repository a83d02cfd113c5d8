#!/usr/bin/env bash
# The client as a user meets it: the real zelk program in its GTK window on a virtual X server,
# a local ngircd on 127.0.0.1 and a second client. Keys go in through the X server; the screen is
# read back as pixels, the conversation from the session log and from the second client's side.
# Usage (under xvfb-run): gtk_session.sh PATH_TO_ZELK
set -u
zelk=$1
dir=$(mktemp -d /tmp/zelk-e2e-XXXXXX)
zelk_pid= ngircd_pid=
cleanup() {
  [ -n "$zelk_pid" ] && kill "$zelk_pid" 2>/dev/null
  [ -n "$ngircd_pid" ] && kill "$ngircd_pid" 2>/dev/null
  exec 3>&- 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cp "$dir/screen.png" /tmp/e2e-fail.png 2>/dev/null
  [ -f "$dir/session.log" ] && sed 's/^/  log: /' "$dir/session.log" >&2
  exit 1
}
listening() { (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A free port and a throw-away ngircd with one pre-made channel.
for _ in $(seq 50); do
  port=$((20000 + RANDOM % 30000))
  listening "$port" || break
done
{
  printf '[Global]\nName = irc.e2e.test\nInfo = zelk e2e\nListen = 127.0.0.1\nPorts = %s\n' "$port"
  printf 'PidFile = %s/ngircd.pid\n' "$dir"
  [ "$(id -u)" -eq 0 ] && printf 'ServerUID = 65534\nServerGID = 65534\n'
  printf '[Options]\nPAM = no\nIdent = no\nDNS = no\n[Channel]\nName = #test\n'
} >"$dir/ngircd.conf"
/usr/sbin/ngircd -n -f "$dir/ngircd.conf" >"$dir/ngircd.out" 2>&1 &
ngircd_pid=$!
for _ in $(seq 100); do listening "$port" && break; sleep 0.1; done
listening "$port" || fail "ngircd did not start: $(cat "$dir/ngircd.out")"

# The second client, on descriptor 3.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'NICK friend\r\nUSER friend 0 * :Friend\r\n' >&3
friend_waits_for() {  # PATTERN: reads the friend's lines (answering PING) until one matches
  local line deadline=$((SECONDS + 15))
  while [ $SECONDS -lt $deadline ]; do
    IFS= read -r -t 2 line <&3 || continue
    line=${line%$'\r'}
    case $line in PING*) printf 'PONG %s\r\n' "${line#PING }" >&3 ;; esac
    [[ $line =~ $1 ]] && return 0
  done
  return 1
}
friend_waits_for ' 001 ' || fail "the second client was not welcomed"
printf 'JOIN #test\r\n' >&3
friend_waits_for ' 366 ' || fail "the second client could not join"

# The client, with a session log from its start-up script.
printf 'set logfile %s/session.log\nset log on\n' "$dir" >"$dir/.zelkrc"
(cd "$dir" && HOME="$dir" exec "$zelk" tester "127.0.0.1:$port" </dev/null >"$dir/zelk.out" 2>&1) &
zelk_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vintrel' | head -n 1)
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
type_line() { xdotool type --window "$window" --delay 10 "$1" && xdotool key --window "$window" Return; }

for _ in $(seq 100); do grep -q 'Welcome' "$dir/session.log" 2>/dev/null && break; sleep 0.1; done
type_line '/join #test'
friend_waits_for ':tester!.* JOIN :?#test' || fail "the second client did not see the join"
# The server's JOIN reaches zelk about when it reaches the friend: talk once zelk has shown it.
for _ in $(seq 100); do grep -q 'has joined channel #test' "$dir/session.log" && break; sleep 0.1; done
type_line 'hello from zelk'
friend_waits_for 'PRIVMSG #test :hello from zelk' || fail "the line did not reach the channel"
printf 'PRIVMSG #test :hi tester\r\n' >&3
for _ in $(seq 100); do grep -q '<friend> hi tester' "$dir/session.log" && break; sleep 0.1; done
grep -q '<friend> hi tester' "$dir/session.log" || fail "the reply was not shown"
sleep 0.5

# The screen: the status bar is the band of light grey (0xC0C0C0) cells above the input line,
# naming the nick and the channel; the text rows above it are on black.
import -window root "$dir/screen.png" || fail "no screenshot"
pixel() { convert "$dir/screen.png" -format "%[pixel:p{$1,$2}]" info:; }
rows=25
status_y=$(((rows - 2) * 16 + 8))
case $(pixel 600 "$status_y") in *192,192,192*|*"gray(192)"*|*c0c0c0*|*C0C0C0*) ;; *)
  fail "status bar band is $(pixel 600 "$status_y")" ;;
esac
case $(pixel 600 40) in *"(0,0,0)"*|*"gray(0)"*|*black*) ;; *) fail "text area is $(pixel 600 40)" ;; esac
# The newest line ("<friend> hi tester") sits on the row just above the status bar: grey glyphs
# (the default colour, 0xAAAAAA, smoothed at their edges) on black, and nothing brighter.
last_text_y=$(((rows - 3) * 16))
row_colour() { convert "$dir/screen.png" -crop "144x16+0+$last_text_y" -format "$1" info:; }
[ "$(row_colour '%[fx:maxima.r>0.5]')" = 1 ] || fail "no text on the row above the status bar"
[ "$(row_colour '%[fx:maxima.r<0.7]')" = 1 ] || fail "the text is not in the default grey"

type_line '/quit see you'
friend_waits_for ':tester!.* QUIT :.*see you' || fail "the second client did not see the quit"
wait "$zelk_pid"
status=$?
zelk_pid=
[ "$status" -eq 0 ] || fail "zelk exited with $status"
echo "gtk_session: 1 passed, 0 failed"
