#!/usr/bin/env bash
# The README's examples, each taken from the README as it stands and run against a local ngircd:
# joining at start with -c and with the hook on the welcome, a menu item that talks to the channel,
# an extra screen in tmux, and a session piped into plain mode. What is changed in an example:
# irc.libera.chat becomes the local ngircd, `bash scripts/run` and `build/release/zelk` become the
# program under test, `~` is a scratch home, and tmux runs a private server.
# Usage (under xvfb-run): readme.sh PATH_TO_ZELK PATH_TO_README
set -u
zelk=$(realpath "$1")
readme=$(realpath "$2")
. "$(dirname "$0")/e2e_lib.sh"
export zelk
export ASAN_OPTIONS=detect_leaks=0
export HOME=$dir
cd "$dir" || exit 1
zelk_pid=
tmux_sock=$dir/tmux.sock
stop_all() {
  [ -n "$zelk_pid" ] && kill -9 "$zelk_pid" 2>/dev/null
  tmux -S "$tmux_sock" kill-server 2>/dev/null
}
e2e_cleanup_hooks+=(stop_all)
show_output() { for f in "$dir"/{join-option,join-hook,menu,pipe}.out; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; }
e2e_fail_hooks+=(show_output)

# NAME: the lines of the README's fenced block marked with <!-- example: NAME -->.
example() {
  awk -v mark="<!-- example: $1 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$readme"
}
localise() {
  sed -e "s|irc\.libera\.chat|127.0.0.1:$port|g" -e 's|bash scripts/run|"$zelk"|g' \
      -e 's|build/release/zelk|"$zelk"|g'
}
for name in join-option join-hook menu menu-start screen screen-typed pipe; do
  [ -n "$(example "$name")" ] || fail "the README has no example '$name'"
done

start_ngircd
friend_connect
printf 'JOIN #zelk\r\n' >&3
friend_waits_for ' 366 .*#zelk' || fail "the second client could not join #zelk"
# Waits until the client of the last example has left the server, so that its nick is free.
client_left() {
  friend_waits_for ':mynick!.* QUIT' || fail "$1: the client did not quit"
  wait "$zelk_pid"
  zelk_pid=
}

# -c on the command line, in plain mode; typed lines come from a fifo.
mkfifo typed
(unset DISPLAY; eval "exec env $(example join-option | localise)" <typed >join-option.out 2>&1) &
zelk_pid=$!
exec 4>typed
friend_waits_for ':mynick!.* JOIN :?#zelk' || fail "join-option: the client did not join #zelk"
printf '/quit\n' >&4
client_left join-option
exec 4>&-

# The hook on the welcome, from ~/.zelkrc.
example join-hook >"$HOME/.zelkrc"
(unset DISPLAY; exec "$zelk" mynick "127.0.0.1:$port" <typed >join-hook.out 2>&1) &
zelk_pid=$!
exec 4>typed
friend_waits_for ':mynick!.* JOIN :?#zelk' || fail "join-hook: the client did not join #zelk"
printf '/quit\n' >&4
client_left join-hook
exec 4>&-

# A menu in the window: its first item, at the left end of the bar, talks to the channel.
example menu >"$HOME/.zelkrc"
(eval "exec env $(example menu-start | localise)" </dev/null >menu.out 2>&1) &
zelk_pid=$!
friend_waits_for ':mynick!.* JOIN :?#zelk' || fail "menu: the client did not join #zelk"
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$zelk_pid" | head -n 1)
[ -n "$window" ] || fail "menu: no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
clicked=
for _ in $(seq 10); do
  xdotool mousemove --window "$window" 20 12 mousedown 1 sleep 0.1 mouseup 1
  if friend_waits_for 'PRIVMSG #zelk :hello from the menu' 2; then clicked=1; break; fi
done
[ -n "$clicked" ] || fail "menu: the first item did not talk to the channel"
xdotool type --window "$window" --delay 10 '/quit' && xdotool key --window "$window" Return
client_left menu

# An extra screen: the client in tmux (its window on the display), /window create opens a tmux
# window whose typed lines run there.
rm -f "$HOME/.zelkrc"
start_line=$(example screen | localise)
start_line=${start_line/tmux new-session/tmux -S \"\$tmux_sock\" new-session -d -x 100 -y 30}
eval "$start_line" || fail "screen: tmux did not start: $start_line"
friend_waits_for ':mynick!.* JOIN :?#zelk' || fail "screen: the client did not join #zelk"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vintrel' | head -n 1)
[ -n "$window" ] || fail "screen: no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
while IFS= read -r line; do
  xdotool type --window "$window" --delay 10 "$line" && xdotool key --window "$window" Return
done < <(example screen-typed)
for _ in $(seq 300); do
  [ "$(tmux -S "$tmux_sock" list-windows 2>/dev/null | wc -l)" -eq 2 ] && break
  sleep 0.1
done
[ "$(tmux -S "$tmux_sock" list-windows | wc -l)" -eq 2 ] || fail "screen: no tmux window opened"
spoke=
for _ in $(seq 10); do
  tmux -S "$tmux_sock" send-keys -t :1 -l '/msg #zelk hello from the second screen'
  tmux -S "$tmux_sock" send-keys -t :1 Enter
  if friend_waits_for 'PRIVMSG #zelk :hello from the second screen' 2; then spoke=1; break; fi
done
[ -n "$spoke" ] || fail "screen: a line typed on the second screen did not run: $(tmux -S "$tmux_sock" capture-pane -p -t :1)"
xdotool type --window "$window" --delay 10 '/quit' && xdotool key --window "$window" Return
friend_waits_for ':mynick!.* QUIT' || fail "screen: the client did not quit"
tmux -S "$tmux_sock" kill-server 2>/dev/null

# A session piped into plain mode ends by itself once the hook has spoken and quit.
(unset DISPLAY; eval "$(example pipe | localise)") >pipe.out 2>&1 &
pipe_pid=$!
friend_waits_for 'PRIVMSG #zelk :hello from a pipe' || fail "pipe: the line did not reach #zelk"
friend_waits_for ':mynick!.* QUIT' || fail "pipe: the client did not quit"
for _ in $(seq 100); do kill -0 "$pipe_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pipe_pid" 2>/dev/null && fail "pipe: the pipe did not end after the client quit"
wait "$pipe_pid" || fail "pipe: status $?"
echo "readme: 5 passed, 0 failed"
