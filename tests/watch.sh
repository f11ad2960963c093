#!/usr/bin/env bash
# --watch on a running example: the sprites example's sheet replaced under it, written in
# place and then moved into place, shows in its window with no restart, through the pointers
# its sprites already hold; a bad file written over it gives one error line and the last good
# picture stays on screen.
#   tests/watch.sh path/to/example-sprites
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"

# The example and its own copy of the sheet, where orrery::assetdir() finds it
mkdir -p "$work/game/assets"
cp "$bin" "$work/game/"
cp "$(dirname "$bin")/assets/sheet.png" "$work/game/assets/"
sheet=$work/game/assets/sheet.png

# A sheet of one colour, the size of the example's own (4 x 2 cells of 32 pixels)
solid() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
w, h = 128, 64
r, g, b = (int(c) for c in sys.argv[2].split(","))
rows = b"".join(b"\0" + bytes((r, g, b, 255)) * w for _ in range(h))
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
}
# The window's pixel at the gem's middle (drawn at 360, 60 at its own size)
gem() { import -window "$id" -crop 1x1+376+76 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null; }
gemis() { [ "$(gem)" = "$1" ]; }
gemdrawn() { local rgb; rgb=$(gem); [ -n "$rgb" ] && [ "$rgb" != "40,44,52" ]; }

# Line-buffered, so each error line can be waited for as it comes; stdbuf's preload comes
# before a sanitized build's runtime, which is told that is as meant
launch "$work/sprites" env ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" stdbuf -oL "$work/game/example-sprites" --watch >"$work/out" 2>"$work/err" </dev/null
id=$(titledwindow "$pid" '^orrery: sprites$' 60)
if [ -z "$id" ]; then
  fail "no window; the program said: $(tail -n 20 "$work/out" "$work/err")"
  exit 1
fi
waitfor 60 "the gem drawn" gemdrawn || fail "the gem was never drawn"
[ "$(gem)" != "255,0,0" ] || fail "the gem is red before its sheet is"

solid "$sheet" 255,0,0
waitfor 30 "the gem red once the sheet was written red" gemis 255,0,0 || fail "the red sheet never showed: $(gem)"

printf 'not a picture' >"$sheet"
waitlines "$work/out" 'cannot load texture.*sheet\.png' 1 30 || fail "no error line for the bad sheet"
# A frame after the reload that failed
waitfor 30 "the red gem kept" gemis 255,0,0 || fail "the bad sheet did not keep the red one: $(gem)"

solid "$work/green.png" 0,255,0
mv "$work/green.png" "$sheet"
waitfor 30 "the gem green once a sheet was moved over it" gemis 0,255,0 || fail "the moved sheet never showed: $(gem)"
errors=$(grep -c 'cannot load' "$work/out")
[ "$errors" = 1 ] || fail "$errors error lines, not the bad sheet's one: $(grep 'cannot load' "$work/out")"

pressescape "$id"
exitstatus "$work/sprites" 30 "the example to end after Escape"
rc=$?
[ $rc -eq 0 ] || fail "the example exited $rc: $(tail -n 5 "$work/err")"

[ $failures -eq 0 ] && echo "watch: all checks passed"
exit $((failures > 0))
