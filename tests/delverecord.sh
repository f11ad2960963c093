#!/usr/bin/env bash
# Records the game of Delve that tests/replayed.sh replays: on an Xvfb server of its own,
# xdotool clicks Play, walks with the arrows and WASD, fires with Space and with clicks aimed
# by the pointer, pauses with P, goes back to the title with Escape and closes the window.
# Writes DIR/delve.replay and the game's log beside it, DIR/delve.replay.log. Run it again
# when a change to the game changes what the same input plays.
#   tests/delverecord.sh path/to/example-delve DIR
set -u
# shellcheck source-path=SCRIPTDIR source=recording.sh
. "$(dirname "$(readlink -f "$0")")/recording.sh" "$@"

record delve --seed 2026
xdotool windowfocus --sync "$id"
expect '^scene title$'
clickat 480 248
expect '^scene play$'
xdotool windowfocus --sync "$id"
hold Right 1
xdotool key --window "$id" space
hold s 0.8
hold space 0.6
# Aimed by the pointer: up and to the left of the hero, then below it
clickat 300 120
sleep 0.3
clickat 520 500
hold d 1.2
xdotool key --window "$id" p
sleep 1
xdotool key --window "$id" p
hold Up 0.7
hold Left 0.5
xdotool key --window "$id" space
expect '^stop [0-9]+ [0-9]+$' 5
xdotool key --window "$id" Escape
expect '^scene title$' 2
keep
