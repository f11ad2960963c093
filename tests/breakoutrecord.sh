#!/usr/bin/env bash
# Records the game of Breakout that tests/replayed.sh replays: on an Xvfb server of its
# own, xdotool clicks Start, launches with Space, steers with the arrow keys and the pointer,
# pauses with P, loses the three lives, and closes the window with Escape on the game-over
# scene. Writes DIR/breakout.replay, and beside it the game's log, DIR/breakout.replay.log, and
# its last frame as the window showed it, DIR/breakout.replay.png.
# Run it again when a change to the game changes what the same input plays.
#   tests/breakoutrecord.sh path/to/example-breakout DIR
set -u
# shellcheck source-path=SCRIPTDIR source=recording.sh
. "$(dirname "$(readlink -f "$0")")/recording.sh" "$@"
START=(300 192)

record breakout --seed 2026
xdotool windowfocus --sync "$id"
expect '^scene title$'
xdotool mousemove --window "$id" 250 260
sleep 2
xdotool mousemove --window "$id" "${START[@]}" click 1
expect '^scene play$'
xdotool windowfocus --sync "$id"
# The first ball: launched, the paddle sent right and then left under the pointer's control
xdotool key --window "$id" space
hold Right 0.6
xdotool mousemove --window "$id" 150 300
sleep 0.5
xdotool mousemove --window "$id" 420 300
expect '^life lost 2$'
# The second: a pause on the way, then the paddle left to the wall
xdotool key --window "$id" Up
sleep 0.3
xdotool key --window "$id" p
sleep 2
xdotool key --window "$id" p
hold Left 1.2
expect '^life lost 1$'
# The third: launched with a click, the paddle away from the ball
xdotool mousemove --window "$id" 40 300 click 1
hold d 0.8
expect '^life lost 0$'
expect '^scene over score'
xdotool mousemove --window "$id" 300 282
sleep 2
# The last frame as it was played, read from the window: a replay must end on it
import -window "$id" "$work/played.png" || { echo "the window could not be read"; exit 1; }
keep
cp "$work/played.png" "$out/breakout.replay.png"
