#!/usr/bin/env bash
# The launcher from outside, as a user runs it: without a display, and in an X
# window closed with Escape. The window gets an Xvfb server of its own, so no other
# test's window can cover it or take the key.
#   tests/launcher.sh path/to/orrery-test
set -u
if [ -z "${ORRERY_OWN_SERVER:-}" ]; then
  ORRERY_OWN_SERVER=1 exec "$(dirname "$(readlink -f "$0")")/../scripts/xvfb" --new "$0" "$@"
fi
bin=$(readlink -f "$1")
# shellcheck source=../scripts/window.sh
. "$(dirname "$(readlink -f "$0")")/../scripts/window.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

banner=$(printf '%s\n' "orrery test 1.0" $'\e[33mbe warned that\e[0m' $'\e[1m\e[31mERRORS MIGHT OCCUR!!!\e[0m' \
  $'\e[32mbut dont worry\e[0m' $'\e[1m\e[37mthis is not an error\e[0m' $'\e[1m\e[37m\e[41mI SWEAR\e[0m')
bootlines=$(printf '%s\n' "initializing scene" "initializing object of ID: 0" "initializing object of ID: 1")

# What the engine printed: raylib's own INFO and WARNING lines taken out
engineout() { grep -avE '^(INFO|WARNING|ERROR|DEBUG|TRACE): ' "$1"; }

# Without a display: banner, boot lines, status 0; arguments and a test.tdf change nothing
headless() {
  local name=$1
  shift
  (cd "$work/$name" && env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$@" >out 2>err </dev/null)
  local rc=$?
  [ $rc -eq 0 ] || fail "$name: exit status $rc"
  [ "$(head -c ${#banner} "$work/$name/out")" = "$banner" ] || fail "$name: output does not begin with the banner"
  [ "$(engineout "$work/$name/out")" = "$banner"$'\n'"$bootlines" ] || fail "$name: engine output differs: $(engineout "$work/$name/out" | cat -A)"
}
mkdir -p "$work/plain" "$work/args" "$work/tdf"
echo "garbage that must never be read" >"$work/tdf/test.tdf"
headless plain
headless args --frames 3 -x "two words"
headless tdf
cmp -s "$work/tdf/test.tdf" <(echo "garbage that must never be read") || fail "test.tdf changed"

# In a window: 500x500, titled "test", the welcome picture, ended by Escape
{
  (cd "$work" && exec "$bin" >windowed.out 2>windowed.err </dev/null) &
  pid=$!
  id=$(launcherwindow $pid 30)
  if [ -z "$id" ]; then
    fail "no window titled test appeared"
    kill $pid
  else
    sleep 0.5
    geometry=$(xwininfo -id "$id" 2>&1 | tee "$work/xwininfo" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$geometry" = "500x500" ] || fail "window is $geometry, not 500x500: $(cat "$work/xwininfo"); program said: $(tail -n 5 "$work/windowed.out" "$work/windowed.err")"
    timeout 20 import -window "$id" "$work/shot.png" || fail "no screenshot"
    # Everything white but the greeting, whose ink starts near (100, 100) and spans two lines
    ink=$(convert "$work/shot.png" -fuzz 10% -trim -format '%w %h %X %Y' info:)
    read -r w h x y <<<"${ink//+/}"
    { [ "$x" -ge 100 ] && [ "$x" -lt 110 ] && [ "$y" -ge 100 ] && [ "$y" -lt 110 ] && [ $((y + h)) -gt 144 ] && [ "$w" -gt 100 ]; } ||
      fail "greeting ink at ${w}x${h}+$x+$y"
    reds=$(convert "$work/shot.png" -fx 'r > 0.4 && g < 0.3 && b < 0.3' -format '%[fx:mean*w*h]' info:)
    [ "$reds" = "0" ] || fail "$reds red pixels: a box is showing"
    pressescape "$id"
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { fail "Escape did not end the program"; kill $pid; }
    wait $pid
    rc=$?
    [ $rc -eq 0 ] || fail "windowed exit status $rc"
    [ "$(engineout "$work/windowed.out")" = "$banner"$'\n'"$bootlines" ] ||
      fail "windowed: the engine's output is not just banner and boot lines: $(engineout "$work/windowed.out" | cat -A)"
  fi
}

[ $failures -eq 0 ] && echo "launcher: all checks passed"
exit $((failures > 0))
