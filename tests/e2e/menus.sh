#!/usr/bin/env bash
# Menus, the title and typing beyond ASCII in the real window: the start-up script builds a menu
# and asks for it as the menu bar; clicks on its items (through the X server) run their commands
# against a local ngircd, TITLEBAR names the window, and a line typed with accents, an arrow and
# ideographs reaches the input line and the channel as it was typed. Screenshots are kept in
# ARTEFACT_DIR.
# Usage (under xvfb-run): menus.sh PATH_TO_ZELK ARTEFACT_DIR
set -u
zelk=$1
artefacts=$2
mkdir -p "$artefacts"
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
  import -window root "$artefacts/menus-failed.png" 2>/dev/null
  [ -f "$dir/session.log" ] && tail -n 8 "$dir/session.log" | sed 's/^/  log: /' >&2
  exit 1
}
listening() { (exec 9<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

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

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'NICK friend\r\nUSER friend 0 * :Friend\r\n' >&3
friend_waits_for() {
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
log_waits_for() {
  for _ in $(seq 100); do grep -qF -- "$1" "$dir/session.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# The bar: "Say" on the bar itself, then "Tools" with a pull-down.
cat >"$dir/.zelkrc" <<EOF
set logfile $dir/session.log
set log on
menuitem Main 1 Say {/msg #test said from the menu}
submenu Main Tools
menuitem Tools 2 Join {/join #test}
menuitem Tools separator
menuitem Tools -n 3 Disabled {/quit no}
menuitem Tools -c 4 Checked {/echo checked}
window menu Main
bind ^X parse_command eval echo [\$\$L]
titlebar zelk menus – é
EOF
(cd "$dir" && HOME="$dir" VNTL_MENU=1 exec "$zelk" tester "127.0.0.1:$port" </dev/null \
  >"$dir/zelk.out" 2>&1) &
zelk_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^zelk menus' | head -n 1)
[ -n "$window" ] || fail "no window with the title appeared"
[ "$(xdotool getwindowname "$window")" = "zelk menus – é" ] ||
  fail "the title is '$(xdotool getwindowname "$window")'"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
log_waits_for 'Welcome' || fail "the client did not connect"
sleep 0.5

# The bar is drawn above the grid: its band is light, where the grid is black.
import -window root "$artefacts/menu-bar.png" || fail "no screenshot"
bright() { convert "$artefacts/menu-bar.png" -format "%[fx:p{$1,$2}.intensity>0.5]" info:; }
[ "$(bright 200 5)" = 1 ] || fail "no menu bar at the top of the window"

# Where GTK's default theme puts the items with DejaVu Sans: the bar is about 25 pixels high,
# "Say" and "Tools" lie side by side from its left end, the pull-down opens under "Tools".
say_x=20 tools_x=64 bar_y=12 join_y=37
click() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.1 mouseup 1
  sleep 0.3
}
click "$tools_x" "$bar_y"
import -window root "$artefacts/menu-pulldown.png"
click "$tools_x" "$join_y"
friend_waits_for ':tester!.* JOIN :?#test' || fail "the Join item did not join"
click "$say_x" "$bar_y"
friend_waits_for 'PRIVMSG #test :said from the menu' || fail "the Say item did not speak"

# Typed text: the input line holds it as typed (^X echoes it), and the channel gets it.
text='héllo → 世界'
xdotool type --window "$window" --delay 30 "$text"
sleep 0.3
import -window root "$artefacts/typed.png"
xdotool key --window "$window" ctrl+x
log_waits_for "[$text]" || fail "the input line does not hold '$text'"
xdotool key --window "$window" Return
friend_waits_for "PRIVMSG #test :$text\$" || fail "the channel did not get '$text'"

xdotool type --window "$window" --delay 10 '/quit done' && xdotool key --window "$window" Return
friend_waits_for ':tester!.* QUIT' || fail "the client did not quit"
# How the process then ends is the quit test's concern; it is given a few seconds.
for _ in $(seq 100); do kill -0 "$zelk_pid" 2>/dev/null || break; sleep 0.1; done
echo "menus: 1 passed, 0 failed"
