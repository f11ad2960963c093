#!/usr/bin/env bash
# Records the drag of the physics example that tests/replayed.sh replays: on an Xvfb server of
# its own, once the pyramid is at rest, xdotool presses on its top crate, drags it up and over
# with real pointer motion, lets go, waits for the world to rest again and closes the window.
# Writes DIR/physics.replay and the example's log beside it, DIR/physics.replay.log, whose last
# line is the hash of every body's position and angle. Run it again when a change to the
# physics or the example changes what the same input plays.
#   tests/physicsrecord.sh path/to/example-physics DIR
set -u
# shellcheck source-path=SCRIPTDIR source=recording.sh
. "$(dirname "$(readlink -f "$0")")/recording.sh" "$@"
# The top crate of the eight-row pyramid
TOP=(330 346)

record physics --seed 7
expect '^rest [0-9]+$'
xdotool mousemove --window "$id" "${TOP[@]}"
sleep 0.3
xdotool mousedown 1
expect '^drag crate7_0 [0-9]+$'
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --window "$id" $((TOP[0] + step * 12)) $((TOP[1] - step * 15))
  sleep 0.05
done
sleep 0.5
xdotool mouseup 1
expect '^drop crate7_0 [0-9]+$'
expect '^rest [0-9]+$' 2
keep
