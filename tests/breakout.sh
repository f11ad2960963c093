#!/usr/bin/env bash
# Breakout as a player runs it, on an Xvfb server of its own: xdotool clicks Start, moves
# the paddle with Left, Right, A, D and the pointer, pauses with P and when another window
# takes the focus, and Escape goes back to the title and then closes the window; with
# --autoplay the game breaks bricks, loses its lives, ends, and Play again starts the next.
# Standard output is the --log lines and nothing else. The best score is kept in the settings
# file, and a file the player edited is read and kept as written. With --memcheck the runs
# are under valgrind memcheck too: no error, nothing definitely lost.
#   tests/breakout.sh path/to/example-breakout [--memcheck]
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"

title='^orrery: breakout$'
# shellcheck source=player.sh
. "$here/player.sh" "$@"

# Where the widgets are, in window pixels: the middle of Start and of Play again
START=(300 192)
AGAIN=(300 282)

# A key pressed and released at once: the game's input sees both, however short
tap() {
  xdotool windowfocus "$id" 2>/dev/null
  xdotool key --window "$id" "$1"
}

# The paddle (white, its middle 446 down) held to either wall by a key, then brought back
# to the middle by the pointer
steer() {
  xdotool windowfocus --sync "$id"
  local key
  for key in Right d; do
    xdotool keydown $key
    waitpixel 595 446 255,255,255 "$key held, the paddle at the right wall"
    xdotool keyup $key
    xdotool keydown Left
    waitpixel 5 446 255,255,255 "Left held, the paddle at the left wall"
    xdotool keyup Left
  done
  xdotool keydown a
  waitpixel 5 446 255,255,255 "a held, the paddle at the left wall"
  xdotool keyup a
  xdotool mousemove --window "$id" 300 300
  waitpixel 300 446 255,255,255 "the pointer at 300, the paddle under it"
  waitpixel 5 446 20,24,36 "the pointer at 300, the paddle gone from the left wall"
}

# P covers the field with a veil and P again takes it away
pause() {
  tap p
  waitpixel 5 300 8,10,15 "P pressed, the field veiled" || return 1
  tap p
  waitpixel 5 300 20,24,36 "P pressed again, the veil gone"
}

# The root window taking the focus from the game pauses it, as any other window would; P plays
# on. The pointer leaves the window first: with the focus on the root, X sends the keys to the
# window under the pointer, and tells that window the focus came and went again
unfocus() {
  xdotool mousemove 1000 700
  xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  waitpixel 5 300 8,10,15 "the focus gone to another window, the field veiled" || return 1
  xdotool windowfocus --sync "$id"
  xdotool key --window "$id" p
  waitpixel 5 300 20,24,36 "P pressed once the focus came back, the veil gone"
}

# Nothing on standard output but the log's own lines
LINES='^(scene (title|play)|brick [0-4] [0-9] score [0-9]+|life lost [0-2]|scene (over|won) score [0-9]+)$'

# A player clicks Start, moves the paddle with the keys and the mouse, pauses, then goes back
# to the title with Escape, which does not close the window while playing
if start clicked; then
  expect '^scene title$' && clickat "${START[@]}" && expect '^scene play$' && steer && pause && unfocus &&
    tap Escape && expect '^scene title$' 2
  finish "$LINES"
  want=$'scene title\nscene play\nscene title'
  [ "$(cat "$work/clicked.out")" = "$want" ] || fail "clicked: the log is $(tr '\n' '|' <"$work/clicked.out")"
fi

# The autoplay with a seed plays the same game whatever the frame rate: this one breaks three
# bricks and loses all three lives. Play again starts the next game.
if start autoplay --autoplay --seed 8; then
  expect '^scene over score' && clickat "${AGAIN[@]}" && expect '^scene play$' 2 &&
    tap Escape && expect '^scene title$' 2
  finish "$LINES"
  want=$'scene title\nscene play\nbrick 4 4 score 10\nbrick 4 7 score 20\nlife lost 2\nbrick 4 8 score 30\nlife lost 1\nlife lost 0\nscene over score 30\nscene play'
  [ "$(head -n 10 "$work/autoplay.out")" = "$want" ] || fail "autoplay: the game went $(tr '\n' '|' <"$work/autoplay.out")"
  [ "$(tail -n 1 "$work/autoplay.out")" = "scene title" ] || fail "autoplay: Escape did not lead to the title"
fi

# The best score and the controls outlive the run; a file the player edited is read at the
# start (Q now goes back, in place of Escape), and what it says comes back whole when the game
# saves as a game starts and as it closes
kept="$XDG_CONFIG_HOME/breakout/breakout.tdf"
grep -qx 'best = 30' "$kept" || fail "the kept settings are $(tr '\n' '|' <"$kept" 2>&1), with no best = 30"
# Nothing was rebound: no binding is written, and the game's defaults stand
! grep -q '^binding' "$kept" || fail "the kept settings hold bindings nobody changed: $(grep '^binding' "$kept" | tr '\n' '|')"
mine=$'# mine\nbest = 1000\nspeed = 2\nsound = off\nbinding = left Left\nbinding = right Right\nbinding = launch Space\nbinding = pause P\nbinding = back Q'
echo "$mine" >"$kept"
if start edited; then
  expect '^scene title$' && clickat "${START[@]}" && expect '^scene play$' && tap q && expect '^scene title$' 2
  finish "$LINES"
  [ "$(cat "$kept")" = "$mine" ] || fail "edited: the kept settings became $(tr '\n' '|' <"$kept")"
fi

memcheckclean clicked autoplay edited

[ $failures -eq 0 ] && echo "breakout: all checks passed"
exit $((failures > 0))
