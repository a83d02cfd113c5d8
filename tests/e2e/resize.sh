#!/usr/bin/env bash
# Every size change of the real window reaches the engine's layout, also when the window is
# resized again and again while text keeps arriving: in the end the status bar spans the whole
# width on the second row from the bottom, and a line as wide as the new width fits on one row.
# Usage (under xvfb-run with a screen of at least 1200x800): resize.sh PATH_TO_ZELK
set -u
zelk=$(realpath "$1")
. "$(dirname "$0")/e2e_lib.sh"
export ASAN_OPTIONS=detect_leaks=0

start_ngircd
friend_connect
start_channel_client
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vintrel' | head -n 1)
[ -n "$window" ] || fail "no window appeared"
# Resizes while the engine is still starting.
for size in 700x450 1100x700 900x560 1000x640; do
  xdotool windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 0.0$((RANDOM % 5))
done
friend_waits_for ':tester!.* JOIN :?#test' || fail "the client did not join"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
type_line() { xdotool type --window "$window" --delay 5 "$1" && xdotool key --window "$window" Return; }
read -r cx cy < <(sed -n 's/^load_font -> cxCell=\([0-9]*\) cyCell=\([0-9]*\)$/\1 \2/p' \
  "$dir/vintrel.log")
[ -n "${cy:-}" ] || fail "no cell size in vintrel.log"

# SIZE: resizes the window and checks the layout that follows it.
check_size() {
  local width=${1%x*} height=${1#*x}
  local cols=$((width / cx)) rows=$((height / cy))
  # The grid sits at the bottom of the window; the spare pixels are above its first row.
  local top=$((height - rows * cy))
  # Text arrives from the client's own timer and from the channel while the window is resized.
  type_line '/timer -repeat 60 0.02 echo tick'
  printf 'PRIVMSG #test :resizing to %s\r\n' "$1" >&3
  for _ in 1 2 3 4; do
    for size in 1000x640 700x450 1100x700 900x560; do
      xdotool windowsize "$window" "${size%x*}" "${size#*x}"
      sleep 0.0$((RANDOM % 5))
    done
  done
  xdotool windowsize "$window" "$width" "$height"
  sleep 2  # the ticks end, the last resize is handled
  local wide
  wide=$(printf 'w%.0s' $(seq $((cols - 2))))
  type_line "/echo $wide"
  file_waits_for "$dir/session.log" "^$wide\$" || fail "$1: the wide line was not shown"
  sleep 0.5
  import -window root "$dir/screen.png" || fail "no screenshot"
  pixel() { convert "$dir/screen.png" -format "%[fx:int(255*r)]" -crop "1x1+$1+$2" info:; }
  local right=$((cols * cx - 2))
  [ "$(pixel "$right" $((top + (rows - 2) * cy + cy / 2)))" = 192 ] ||
    fail "$1: the status bar does not reach column $cols on row $((rows - 2))"
  [ "$(pixel "$right" $((top + (rows - 3) * cy + cy / 2)))" != 192 ] ||
    fail "$1: the status bar is above row $((rows - 2))"
  # The wide line's end, on the last text row; a layout of fewer columns would have broken it.
  convert "$dir/screen.png" -crop "$((3 * cx))x$cy+$(((cols - 6) * cx))+$((top + (rows - 3) * cy))" \
    -format '%[fx:maxima.r>0.5]' info: | grep -qx 1 ||
    fail "$1: the wide line does not fill the last text row"
}
check_size 1100x700
check_size 640x400
check_size 1000x640

type_line '/quit'
friend_waits_for ':tester!.* QUIT' || fail "the client did not quit"
wait "$zelk_pid"
status=$?
zelk_pid=
[ "$status" -eq 0 ] || fail "zelk exited with $status"
! sanitizer_report "$dir/zelk.out" || fail "zelk reported on standard error: $(cat "$dir/zelk.out")"
echo "resize: 3 passed, 0 failed"
