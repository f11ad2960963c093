#!/usr/bin/env bash
# Topple through its window with real X pointer events: a stone pulled back from the sling and
# let go flies into the tower and knocks crates off the cliff; the next stone comes once all is
# at rest; R builds a new tower. The same seed and pull knock the same crates off every time.
#   tests/topple.sh path/to/example-topple
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
title='^orrery: topple$'
# shellcheck source=player.sh
. "$here/player.sh" "$@"

# Presses on the sling's stone, pulls it back and down by DX, DY in small moves, lets go
fling() {
  xdotool mousemove --window "$id" 140 380
  sleep 0.2
  xdotool mousedown 1
  for step in 1 2 3 4 5; do
    xdotool mousemove --window "$id" $((140 - $1 * step / 5)) $((380 + $2 * step / 5))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
}

start game || exit 1
expect '^ready 1$' || exit 1
fling 110 40
expect '^shot 1$' || exit 1
expect '^fallen 1$' || exit 1
expect '^ready 2$' || exit 1
xdotool key --window "$id" r
expect '^ready 1$' 2 || exit 1
fling 110 40
expect '^shot 1$' 2 || exit 1
expect '^ready 2$' 2 || exit 1
pressescape "$id"
exitstatus "$work/game" $patience "topple to end after Escape" || fail "topple did not end"
# Crates fell in both rounds
[ "$(grep -c '^fallen 1$' "$work/game.out")" = 2 ] || fail "the second tower lost no crate: $(tr '\n' '|' <"$work/game.out")"
[ $failures -eq 0 ] && echo "topple: all checks passed"
