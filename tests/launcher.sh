#!/usr/bin/env bash
# The launcher from outside, as a user runs it: without a display, and in an X
# window closed with Escape. The window gets an Xvfb server of its own, so no other
# test's window can cover it or take the key.
#   tests/launcher.sh path/to/orrery-test
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
scripts=$here/../scripts

banner=$(printf '%s\n' "orrery test 1.0" $'\e[33mbe warned that\e[0m' $'\e[1m\e[31mERRORS MIGHT OCCUR!!!\e[0m' \
  $'\e[32mbut dont worry\e[0m' $'\e[1m\e[37mthis is not an error\e[0m' $'\e[1m\e[37m\e[41mI SWEAR\e[0m')
bootlines=$(printf '%s\n' "initializing scene" "initializing object of ID: 0" "initializing object of ID: 1")

# What the engine printed: raylib's own INFO and WARNING lines taken out
engineout() { grep -avE '^(INFO|WARNING|ERROR|DEBUG|TRACE): ' "$1"; }

# Without a display: banner, boot lines, status 0; arguments and a test.tdf, here or in its
# config folder, change nothing
headless() {
  local name=$1
  shift
  (cd "$work/$name" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$@" >out 2>err </dev/null)
  local rc=$?
  [ $rc -ne 124 ] || fail "$name: no end within 30 s without a display"
  [ $rc -eq 0 ] || fail "$name: exit status $rc"
  [ "$(head -c ${#banner} "$work/$name/out")" = "$banner" ] || fail "$name: output does not begin with the banner"
  [ "$(engineout "$work/$name/out")" = "$banner"$'\n'"$bootlines" ] || fail "$name: engine output differs: $(engineout "$work/$name/out" | cat -A)"
}
mkdir -p "$work/plain" "$work/args" "$work/tdf"
echo "garbage that must never be read" >"$work/tdf/test.tdf"
mkdir -p "$XDG_CONFIG_HOME/test"
cp "$work/tdf/test.tdf" "$XDG_CONFIG_HOME/test/test.tdf"
headless plain
headless args --frames 3 -x "two words"
headless tdf
cmp -s "$work/tdf/test.tdf" <(echo "garbage that must never be read") || fail "test.tdf changed"
cmp -s "$XDG_CONFIG_HOME/test/test.tdf" "$work/tdf/test.tdf" || fail "the config folder's test.tdf changed"
[ "$(ls -A "$XDG_CONFIG_HOME/test")" = test.tdf ] || fail "the config folder gained $(ls -A "$XDG_CONFIG_HOME/test")"

# In a window: 500x500, titled "test", the welcome picture, ended by Escape
{
  launch "$work/windowed" env -C "$work" "$bin" >"$work/windowed.out" 2>"$work/windowed.err" </dev/null
  id=$(launcherwindow "$pid" 30)
  if [ -z "$id" ]; then
    fail "no window titled test appeared"
    kill $pid
  else
    waitfor 30 "the welcome scene in the window" white "$id" 5 5 || fail "the window stayed blank"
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
    # The window helper goes by the title alone: renamed, the same window is not the launcher's
    xdotool set_window --name "not test" "$id"
    [ -z "$(titled $pid '^test$')" ] || fail "a window titled \"not test\" was taken for the launcher's"
    xdotool set_window --name test "$id"
    pressescape "$id"
    exitstatus "$work/windowed" 10 "the program to end after Escape"
    rc=$?
    [ $rc -eq 0 ] || fail "windowed exit status $rc"
    [ "$(engineout "$work/windowed.out")" = "$banner"$'\n'"$bootlines" ] ||
      fail "windowed: the engine's output is not just banner and boot lines: $(engineout "$work/windowed.out" | cat -A)"
  fi
}

# Only the suite's own clients, holding the server's cookie, may connect
XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && fail "the X server took a client without its cookie"

# The launcher with standard output closed, or into a pipe whose reader leaves after 10 bytes
# (orrery-test | head -c 10), with ENV (env's arguments); it becomes the launcher, so it is
# started by launch, in a process of its own
#   launch NAME startwith closed|pipe [ENV...]
startwith() {
  local how=$1
  shift
  cd "$work" || exit
  rm -f "$how.head"
  if [ "$how" = closed ]; then exec >&-; else exec > >(exec head -c 10 >"$how.head"); fi
  exec env "$@" "$bin" 2>"$how.err" </dev/null
}
# head writes what it read on its own time, after the launcher may have ended
headread() { [ "$(wc -c <"$work/pipe.head" 2>/dev/null)" -ge 10 ]; }
# Headless each run ends at once; in a window after Escape, or at its first write into the
# broken pipe, which ends it by SIGPIPE
for how in closed pipe; do
  for where in headless windowed; do
    if [ $where = headless ]; then
      launch "$work/$how" startwith $how -u DISPLAY -u WAYLAND_DISPLAY
    else
      launch "$work/$how" startwith $how
    fi
    if [ $where = windowed ]; then
      id=$(launcherwindow "$pid" 30 2>"$work/$how.wait")
      if [ -n "$id" ]; then
        pressescape "$id"
      elif [ $how = closed ]; then
        fail "$how, $where: $(cat "$work/$how.wait"); it said: $(tail -n 5 "$work/$how.err")"
      fi
    fi
    exitstatus "$work/$how" 30 "the launcher to end, standard output $how, $where"
    rc=$?
    { [ $rc -eq 0 ] || { [ $how = pipe ] && [ $rc -eq 141 ]; }; } ||
      fail "$how, $where: exit status $rc; it said: $(tail -n 5 "$work/$how.err")"
    [ $how = closed ] || { waitfor 10 "10 bytes out of the pipe" headread && [ "$(cat "$work/pipe.head")" = "orrery tes" ]; } ||
      fail "$how, $where: the pipe got \"$(cat "$work/pipe.head")\", not the banner's first 10 bytes"
  done
done

# A display that goes away mid-run: the launcher in a window of a server of its own, which
# is then killed, ends by itself, by no signal
# shellcheck disable=SC2016
"$scripts/xvfb" --new bash -c '
  . "$1"
  launch "$3/gone" env -C "$3" "$2" >"$3/gone.out" 2>"$3/gone.err" </dev/null
  [ -n "$(launcherwindow "$pid" 30)" ] || { echo "no window titled test appeared"; kill "$pid"; exit 1; }
  kill "$ORRERY_XVFB_PID"
  exitstatus "$3/gone" 30 "the launcher to end once its display was gone"
  rc=$?
  [ $rc -lt 128 ] || { echo "ended by signal $((rc - 128)); it said: $(tail -n 5 "$3/gone.err")"; exit 1; }
' gone "$scripts/window.sh" "$bin" "$work" >"$work/gone.log" 2>&1 ||
  fail "display gone: $(cat "$work/gone.log")"

[ $failures -eq 0 ] && echo "launcher: all checks passed"
exit $((failures > 0))
