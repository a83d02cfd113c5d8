#!/usr/bin/env bash
# Menus, the title and typing beyond ASCII in the real window: the start-up script builds a menu
# and asks for it as the menu bar; clicks on its items (through the X server) run their commands
# against a local ngircd (a check item's once per click), TITLEBAR names the window, and a line
# typed with accents, an arrow and ideographs reaches the input line and the channel as it was
# typed. Screenshots are kept in ARTEFACT_DIR.
# Usage (under xvfb-run): menus.sh PATH_TO_ZELK ARTEFACT_DIR
set -u
zelk=$1
artefacts=$2
mkdir -p "$artefacts"
. "$(dirname "$0")/e2e_lib.sh"
zelk_pid=
stop_zelk() { [ -n "$zelk_pid" ] && kill "$zelk_pid" 2>/dev/null; }
e2e_cleanup_hooks+=(stop_zelk)
keep_screen() { import -window root "$artefacts/menus-failed.png" 2>/dev/null; }
e2e_fail_hooks+=(keep_screen)

start_ngircd
friend_connect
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
menuitem Tools -c 4 Checked {/echo checked item}
menuitem Tools 5 Toggle {/tog}
alias tog {@tg = tg ? 0 : 1;echo toggled to \$tg;@mc = menucontrol(Tools 5 check \$tg)}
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
say_x=20 tools_x=64 bar_y=12 join_y=37 checked_y=90 toggle_y=112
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

# A check item runs its command once per click; a command that changes its own item's check
# mark runs once too, and so does nothing the script changes. What has run is counted when a
# line typed after the clicks has reached the log.
click "$tools_x" "$bar_y"
click "$tools_x" "$checked_y"
click "$tools_x" "$bar_y"
click "$tools_x" "$toggle_y"
log_waits_for 'toggled to 1' || fail "the Toggle item did not run"
xdotool type --window "$window" --delay 10 '/eval @menucontrol(Tools 4 check off);echo after the clicks'
xdotool key --window "$window" Return
log_waits_for 'after the clicks' || fail "the typed line did not run"
for text in 'checked item' 'toggled to'; do
  [ "$(grep -c "$text" "$dir/session.log")" = 1 ] ||
    fail "'$text' was shown $(grep -c "$text" "$dir/session.log") times"
done

# Typed text: the input line holds it as typed (^X echoes it), and the channel gets it.
# xdotool types a character beyond the keymap by lending it a keycode for a moment; on a loaded
# machine the window can read the key after the loan is over, and the character is lost: the line
# is then erased (^U) and typed again.
text='héllo → 世界'
for _ in 1 2 3; do
  xdotool type --window "$window" --delay 30 "$text"
  sleep 0.3
  import -window root "$artefacts/typed.png"
  xdotool key --window "$window" ctrl+x
  log_waits_for "[$text]" && break
  xdotool key --window "$window" ctrl+u
done
log_waits_for "[$text]" || fail "the input line does not hold '$text'"
xdotool key --window "$window" Return
friend_waits_for "PRIVMSG #test :$text\$" || fail "the channel did not get '$text'"

xdotool type --window "$window" --delay 10 '/quit done' && xdotool key --window "$window" Return
friend_waits_for ':tester!.* QUIT' || fail "the client did not quit"
# How the process then ends is the quit test's concern; it is given a few seconds.
for _ in $(seq 100); do kill -0 "$zelk_pid" 2>/dev/null || break; sleep 0.1; done
echo "menus: 1 passed, 0 failed"
