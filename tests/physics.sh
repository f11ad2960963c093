#!/usr/bin/env bash
# The physics example on its own: with a seed it comes to rest at the tick the browser's page
# also reaches (tests/web/physics.json), and --stack changes the pyramid it settles; its
# screenshot shows the crates, the bridge and the ground, and the overlay draws over them.
#   tests/physics.sh path/to/example-physics
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
REST=811  # Seed 3's, the page's too

# Runs it with --log and the arguments given until it has come to rest, as NAME
run() {
  local name=$1
  shift
  launch "$work/$name" "$bin" --log "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  waitlines "$work/$name.out" '^rest [0-9]+$' 1 120 || fail "$name: never came to rest: $(tail -n 3 "$work/$name.out" | tr '\n' '|')"
  kill "$pid" 2>/dev/null
  exitstatus "$work/$name" 30 "$name to end" >/dev/null
}

run seed3 --seed 3
grep -qx "rest $REST" "$work/seed3.out" || fail "seed 3: $(grep '^rest' "$work/seed3.out"), not rest $REST"
grep -qx 'contact bumper marble [0-9]*' "$work/seed3.out" || grep -qE '^contact bumper marble [0-9]+$' "$work/seed3.out" ||
  fail "seed 3: the marble never met the bumper"
run stack3 --seed 3 --stack 3
[ "$(grep -c '^contact level crate0_[0-9]* 1$' "$work/stack3.out")" = 3 ] || fail "--stack 3: not three crates on the ground"

# The frame: a crate of the pyramid, a plank of the bridge, the ground's grass; with the
# overlay, the crate's outline in the overlay's green
timeout 60 "$bin" --seed 3 --frames 30 --screenshot "$work/shot.png" >/dev/null 2>&1 </dev/null || fail "no screenshot"
timeout 60 "$bin" --seed 3 --frames 30 --overlay --screenshot "$work/overlay.png" >/dev/null 2>&1 </dev/null || fail "no overlay screenshot"
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
[ "$(pixel "$work/shot.png" 335 480)" = "200,150,80" ] || fail "no crate at 335,480: $(pixel "$work/shot.png" 335 480)"
[ "$(pixel "$work/shot.png" 5 497)" = "70,160,70" ] || fail "no grass at 5,497: $(pixel "$work/shot.png" 5 497)"
# The overlay's green outlines round the pyramid's crates, and none without it
green() { convert "$1" -crop 180x180+240+316 txt:- | grep -ci '#50DC78'; }
[ "$(green "$work/overlay.png")" -gt 500 ] || fail "the overlay drew no outlines round the crates: $(green "$work/overlay.png") pixels"
[ "$(green "$work/shot.png")" -eq 0 ] || fail "outlines without the overlay"

# The overlay's figures with the physics' own line under them, a line below the seven of its
# own: drawn after the example's screenshot, so seen from outside the window
dark() { [ "$(pixel "$1" 10 125)" != "32,40,56" ]; }
dark "$work/shot.png" && fail "a backdrop where the overlay is not shown"
overlaid() { import -window "$1" "$work/window.png" 2>/dev/null && dark "$work/window.png"; }
launch "$work/overlaid" "$bin" --seed 3 --overlay >/dev/null 2>&1 </dev/null
id=$(titledwindow "$pid" '^orrery: physics$' 30)
if [ -z "$id" ]; then
  fail "--overlay: no window"
else
  waitfor 30 "the physics line under the overlay's figures" overlaid "$id" || fail "no physics line under the overlay's figures"
fi
kill "$pid" 2>/dev/null

[ $failures -eq 0 ] && echo "physics: all checks passed"
