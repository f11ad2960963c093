#!/usr/bin/env bash
# Each example run for a few frames in a window, its screenshot checked at a few pixels,
# and its usage error for a bad argument. On an Xvfb server of its own: the widget tests
# move the suite's server's pointer, and a window opened under it shows a widget hovered.
#   tests/examples.sh DIR_WITH_EXAMPLES
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
dir=$bin
# Xvfb starts its pointer at the centre of the screen, where the windows open
xdotool mousemove 0 0

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# name and its own options, then x,y=r,g,b checks; what it printed is left in $work/TAG.out,
# TAG being the name and options joined by underscores, a slash one too
check() {
  local run
  read -ra run <<<"$1"
  local name=${run[0]} tag=${1// /_}
  tag=${tag//\//_}
  shift
  timeout 60 "$dir/example-$name" "${run[@]:1}" --frames 10 --screenshot "$work/$tag.png" >"$work/$tag.out" 2>&1 </dev/null
  local rc=$?
  [ $rc -ne 124 ] || fail "$tag: 10 frames did not end within 60 s"
  [ $rc -eq 0 ] || [ $rc -eq 124 ] || fail "$tag exited $rc"
  [ -f "$work/$tag.png" ] || { fail "$tag made no screenshot"; return; }
  for look in "$@"; do
    local at=${look%%=*} want=${look#*=}
    local got
    got=$(pixel "$work/$tag.png" "${at%,*}" "${at#*,}")
    [ "$got" = "$want" ] || fail "$tag at ($at): $got, not $want"
  done
  timeout 60 "$dir/example-$name" --no-such-option >/dev/null 2>"$work/$name.err"
  rc=$?
  [ $rc -eq 2 ] || fail "$name: bad argument gave status $rc, not 2"
  grep -q '^usage: ' "$work/$name.err" || fail "$name: no usage line"
}

check shapes 80,100=230,41,55 184,44=255,255,255 336,44=0,121,241 5,5=0,0,0
check text 5,5=128,128,140 500,260=250,250,250 200,180=40,40,60
check scenes 5,5=0,82,172
check ticks 5,5=30,30,30
check widgets 5,5=30,30,40 25,85=9,150,12 25,245=78,15,20
# The crate three times its size and mirrored, its mark top right; the gem at its own size
check sprites 5,5=40,44,52 270,75=250,240,200 210,75=90,50,20 376,76=40,200,120
grep -q 'sheet.png asked for twice: one texture' "$work/sprites.out" || fail "sprites: the sheet was not one asset"
# Asked for a file that is not there, the crate is the magenta and black checker
check "sprites --missing" 5,5=40,44,52 210,75=255,0,255 230,75=0,0,0 376,76=40,200,120
grep -q 'cannot load texture "missing.png": no such file' "$work/sprites_--missing.out" ||
  fail "sprites --missing: no error line naming the file"
check breakout 5,5=20,24,36 300,100=255,255,255
check actions 5,300=20,24,36 320,200=230,180,30
# Delve's title on its 480 x 270 screen: the backdrop, and Play in white
check delve 5,5=28,24,36 240,124=255,255,255
# The player at the centre of the 480 x 270 screen, grass round it
check world 240,135=240,200,60 100,100=70,140,60
# The physics example: its night sky, and the ground of its map
check physics 5,5=32,40,56 5,497=70,160,70
# Topple: its sky, the cliff, a crate of its tower
check topple 5,500=70,120,60 700,500=110,90,70 760,410=200,150,80
# What one run saves the next reads: the slider a quarter full (empty halfway), the box ticked
check "settings --name Ada --volume 0.25 --mute --log" 5,5=30,30,40
check "settings --log" 5,5=30,30,40 120,70=78,15,20 30,115=255,255,255
grep -qx 'loaded runs 1 volume 0.25 mute on name Ada' "$work/settings_--log.out" ||
  fail "settings: the second run read $(head -n 1 "$work/settings_--log.out")"
# Tiled's desert, the box in the middle of the view and sand around it
check tilemap 320,180=230,60,60 100,300=255,208,148 300,300=221,183,134
# A map that is not there: its error line, and the box alone in the middle
check "tilemap --map nothere.tmx" 325,185=230,60,60 100,300=20,20,28
# The map's objects of one type, a marker each (its trigger's corner, in view of the start)
check "tilemap --map tiled/orthogonal-outside.tmx --objects trigger" 152,122=250,200,40
grep -q 'tilemap "nothere.tmx": cannot be read' "$work/tilemap_--map_nothere.tmx.out" ||
  fail "tilemap --map: no error line naming the file"
# A toggle per bus, on; no sound server here, and no sound card either
# (which a desktop may have): one warning, and it runs on
PULSE_SERVER=unix:$work/nothing ALSA_CONFIG_PATH=/dev/null check "sound --play" 5,5=40,44,52 400,198=12,154,15
[ "$(grep -c 'no audio device' "$work/sound_--play.out")" -eq 1 ] || fail "sound: not one warning without a device"
# A track and the fountain's base, clear of the dots and sparks in the first frames; the
# timer's first burst comes after a second, so none in ten frames
check "feel --log" 5,5=24,26,34 340,50=70,76,92 505,310=70,76,92
! grep -q "^burst" "$work/feel_--log.out" || fail "feel: a burst within ten frames"

# A screenshot asked for and not written is a failure, said in one line
for to in /dev/full "$work/no/such/folder/shot.png"; do
  timeout 60 "$dir/example-shapes" --frames 3 --screenshot "$to" >"$work/badshot.out" 2>&1 </dev/null
  rc=$?
  [ $rc -eq 1 ] || fail "--screenshot $to exited $rc, not 1"
  [ "$(grep -c "cannot write the screenshot $to" "$work/badshot.out")" -eq 1 ] ||
    fail "--screenshot $to said: $(cat "$work/badshot.out")"
done
# A FIFO as a map or a level is refused at once: nothing ever writes to it
mkfifo "$work/fifo.tmx"
for run in "tilemap --map" "delve --level"; do
  read -ra words <<<"$run"
  timeout 30 "$dir/example-${words[0]}" "${words[1]}" "$work/fifo.tmx" --frames 2 >"$work/fifo.out" 2>&1 </dev/null
  [ $? -ne 124 ] || fail "$run FIFO: still waiting after 30 s"
  grep -q "fifo.tmx\": cannot be read: not a regular file" "$work/fifo.out" ||
    fail "$run FIFO said: $(head -c 300 "$work/fifo.out")"
done

[ $failures -eq 0 ] && echo "examples: all checks passed"
exit $((failures > 0))
