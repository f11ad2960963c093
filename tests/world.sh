#!/usr/bin/env bash
# The world example driven with real X input: the Right key held moves the player and the
# camera after it, the wheel zooms, P pauses (the counts and the camera stand still) and a
# click on the menu's Resume, through the letterbox, resumes. Read from its --log lines.
#   tests/world.sh path/to/example-world
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
out=$work/out

# The camera's x in its last log line
camerax() { grep -E '^camera ' "$out" | tail -n 1 | cut -d' ' -f2; }
# Whether the camera's last x is beyond X
beyond() { [ "$(camerax)" -gt "$1" ]; }

launch "$work/run" "$bin" --log >"$out" 2>"$work/err" </dev/null
id=$(titledwindow "$pid" '^orrery: world$' 30)
[ -n "$id" ] || { fail "no window titled \"orrery: world\"; it said: $(tail -n 5 "$work/err")"; exit 1; }
xdotool windowfocus --sync "$id"
waitlines "$out" '^camera [0-9]+ [0-9]+ zoom 1.00$' 1 30 || fail "no camera line at the start"
waitlines "$out" '^drawn [0-9]+ culled [0-9]+$' 1 30 || fail "no counts line at the start"
start=$(camerax)

xdotool keydown Right
waitfor 30 "the camera to follow the player right" beyond $((start + 60)) || fail "Right held: the camera stayed at $(camerax)"
xdotool keyup Right

# One notch up: zoom 1.25, the counts drop
xdotool mousemove --window "$id" 480 270 click 4
waitlines "$out" ' zoom 1\.25$' 1 30 || fail "the wheel did not zoom in: $(grep -E '^camera' "$out" | tail -n 1)"

# Paused, the camera stands still until a click on the menu's Resume, which is at (190, 140)
# to (290, 164) of the 480 x 270 screen: twice that in the 960 x 540 window
xdotool key p
waitlines "$out" '^paused$' 1 30 || fail "P did not pause"
xdotool mousemove --window "$id" 480 304 click 1
waitlines "$out" '^resumed$' 1 30 || fail "the Resume click did not resume"
moved=$(sed -n '/^paused$/,/^resumed$/p' "$out" | grep -c '^camera')
[ "$moved" -eq 0 ] || fail "paused, the camera moved: $(sed -n '/^paused$/,/^resumed$/p' "$out" | grep '^camera')"

pressescape "$id"
exitstatus "$work/run" 10 "the program to end after Escape" || fail "exit status $?"
pid=
[ $failures -eq 0 ] && echo "world: all checks passed"
exit $((failures > 0))
