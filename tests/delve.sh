#!/usr/bin/env bash
# Delve as a player runs it, on an Xvfb server of its own: xdotool clicks Play (on the level
# with its slimes taken out), walks the hero with Right and D and taps Left, fires with Space,
# pauses with P and resumes with the menu's button, goes to the settings, moves the music
# slider and rebinds fire to F there, and fires with F; a second run finds both kept. With
# --autoplay, on the whole level, the hero slays, takes a gem, falls and rises.
# Standard output is the --log lines and nothing else. With --memcheck the runs are under
# valgrind memcheck too: no error, nothing definitely lost.
#   tests/delve.sh path/to/example-delve [--memcheck]
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"

title='^orrery: delve$'
# shellcheck source=player.sh
. "$here/player.sh" "$@"

# Where the widgets are, in window pixels: the 480 x 270 screen shown twice its size
PLAY=(480 248)
SETTINGS=(480 324)
RESUME=(480 286)
MUSICMIDDLE=(500 92)  # The music slider's middle: 50%
REBINDFIRE=(840 358)
BACK=(840 508)

# A key held for a moment, so the game sees it down in a tick
press() {
  xdotool windowfocus --sync "$id"
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

# How many times the hero has stopped, and where (its x) it stopped last
stops() { grep -c '^stop ' "$work/$name.out"; }
laststop() { grep '^stop ' "$work/$name.out" | tail -n 1 | cut -d' ' -f2; }

# The hero walks while the key is held, once the game says it set off, and says where it stopped
#   walk KEY FROMX
walk() {
  local before
  before=$(stops)
  xdotool windowfocus --sync "$id"
  xdotool keydown "$1"
  expect '^walk [0-9]+ [0-9]+$' $((before + 1)) || { xdotool keyup "$1"; return 1; }
  sleep 0.5
  xdotool keyup "$1"
  expect '^stop [0-9]+ [0-9]+$' $((before + 1)) || return 1
  local x
  x=$(laststop)
  [ "$x" -gt "$2" ] || fail "$name: $1 held a second, the hero stopped at x $x, not past $2"
  last=$x
}

# A tap as quick as xdotool's, down and up again between two ticks, still moves the hero:
# back along the way it came, which no wall blocks, however far the walks went
#   tap KEY FROMX
tap() {
  local before
  before=$(stops)
  xdotool windowfocus --sync "$id"
  xdotool key "$1"
  expect '^stop [0-9]+ [0-9]+$' $((before + 1)) || return 1
  local x
  x=$(laststop)
  [ "$x" -lt "$2" ] || fail "$name: a tap of $1 left the hero at x $x, not short of $2"
  last=$x
}

# Nothing on standard output but the log's own lines
LINES='^(scene (title|play|settings)|scene (over|won) score [0-9]+|fire|kill score [0-9]+|gem score [0-9]+ left [0-9]+|heart health [1-3]|hurt health [0-2]|death lives [0-2]|respawn|paused|resumed|(walk|stop) [0-9]+ [0-9]+|capture [a-z]+|bind [a-z]+ .+|(music|effects) [01]\.[0-9])$'

# The level with its slimes taken out, for the sessions that play by hand: however slowly
# memcheck's frames come, no slime ends their game before they are done
quiet="$work/quiet/delve.tmx"
mkdir -p "$work/quiet"
cp "$(dirname "$bin")/assets/delve.tsx" "$(dirname "$bin")/assets/tiles.png" "$work/quiet/"
sed '/<object [^>]*type="slime"/,/<\/object>/d' "$(dirname "$bin")/assets/delve.tmx" >"$quiet"

# A player plays: walks, fires, pauses and resumes, then in the settings halves the music
# and rebinds fire to F, and fires with F
if start played --seed 1 --level "$quiet"; then
  expect '^scene title$' && clickat "${PLAY[@]}" && expect '^scene play$' &&
    walk Right 136 && walk d "$last" && tap Left "$last" &&
    press space && expect '^fire$' &&
    press p && expect '^paused$' && clickat "${RESUME[@]}" && expect '^resumed$' &&
    press p && expect '^paused$' 2 && press p && expect '^resumed$' 2 &&
    press Escape && expect '^scene title$' 2 &&
    clickat "${SETTINGS[@]}" && expect '^scene settings$' &&
    clickat "${MUSICMIDDLE[@]}" && expect '^music 0\.5$' &&
    clickat "${REBINDFIRE[@]}" && expect '^capture fire$' && press f && expect '^bind fire F$' &&
    clickat "${BACK[@]}" && expect '^scene title$' 3 &&
    clickat "${PLAY[@]}" && expect '^scene play$' 2 &&
    press f && expect '^fire$' 2 &&
    press Escape && expect '^scene title$' 4
  finish "$LINES"
fi

# What the settings scene changed is in the file, and a second run plays by it: F fires
kept="$XDG_CONFIG_HOME/delve/delve.tdf"
grep -qx 'music = 0.5' "$kept" || fail "the kept settings are $(tr '\n' '|' <"$kept" 2>&1), with no music = 0.5"
grep -qx 'binding = fire F' "$kept" || fail "the kept settings hold no binding of fire to F"
if start again --seed 1 --level "$quiet"; then
  expect '^scene title$' && clickat "${PLAY[@]}" && expect '^scene play$' && press f && expect '^fire$' &&
    press Escape && expect '^scene title$' 2
  finish "$LINES"
  grep -qx 'music = 0.5' "$kept" || fail "again: the music's volume was not kept: $(tr '\n' '|' <"$kept")"
fi

# The autoplay presses Play itself, slays slimes, takes a gem, and falls and rises again (its
# first fall comes 17 seconds in: under memcheck, whose frames crawl, the rules' tests see to it)
falls() { [ ${#wrap[@]} -gt 0 ] || { expect '^death lives 2$' && expect '^respawn$'; }; }
if start autoplay --autoplay --seed 1; then
  expect '^scene play$' && expect '^kill score [0-9]+$' && expect '^gem score [0-9]+ left 39$' && falls &&
    press Escape && expect '^scene title$' 2
  finish "$LINES"
fi

memcheckclean played again autoplay

[ $failures -eq 0 ] && echo "delve: all checks passed"
exit $((failures > 0))
