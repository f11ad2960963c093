#!/usr/bin/env bash
# The actions example driven with real X input: Space and the wheel turned down jump, the
# arrows and WASD move the ball to either wall, Escape opens the controls menu, Tab focuses
# the Rebind button of "left" and Enter presses it; Space, pressed with that button focused,
# is then captured as left's key instead of pressing the button again, and moves the ball
# left once back in play. Space waits for the capture to have begun ("capture left"): in
# the tick of the Enter that pressed Rebind it would not be taken. Autorepeat is off on the
# script's own server, so a held key is one press. The --log lines must come out exactly.
#   tests/actions.sh path/to/example-actions
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT

BALL=230,180,30
MENU=34,38,56

expectlog=$work/out

# Holds KEY until the ball is at X (its middle row, 200 down), then lets it go
hold() {
  xdotool keydown "$1"
  waitpixel "$2" 200 $BALL "$1 held, the ball at x $2"
  local ok=$?
  xdotool keyup "$1"
  return $ok
}

xset r off
launch "$work/run" "$bin" --log >"$expectlog" 2>"$work/err" </dev/null
id=$(titledwindow "$pid" '^orrery: actions$' 30)
if [ -z "$id" ]; then
  fail "no window titled \"orrery: actions\"; it said: $(grep -v '^INFO' "$work/err" | tail -n 5)"
  exit 1
fi
xdotool windowfocus --sync "$id"
xdotool key space && expect '^action jump presses 1$' &&
  xdotool mousemove --window "$id" 320 300 click 5 && expect '^action jump presses 1$' 2 &&
  hold Left 14 && expect '^action left presses 1$' &&
  hold d 626 && expect '^action right presses 1$' &&
  xdotool key Escape && expect '^action menu presses 1$' && waitpixel 5 5 $MENU "Escape: the menu" &&
  xdotool key Tab Tab Return && expect '^capture left$' && xdotool key space && expect '^bind left Space$' &&
  xdotool key Escape && expect '^action menu presses 1$' 2 && waitpixel 5 5 20,24,36 "Escape again: play" &&
  hold space 14 && expect '^action left presses 1$' 2
kill "$pid" 2>/dev/null
exitstatus "$work/run" 10 "the program to end once killed"
pid=
want=$(printf '%s\n' "action jump presses 1" "action jump presses 1" "action left presses 1" "action right presses 1" \
  "action menu presses 1" "capture left" "bind left Space" "action menu presses 1" "action left presses 1")
[ "$(cat "$work/out")" = "$want" ] || fail "the log is not exactly the nine lines: $(tr '\n' '|' <"$work/out")"
[ $failures -eq 0 ] && echo "actions: all checks passed"
exit $((failures > 0))
