#!/usr/bin/env bash
# A recorded game (tests/breakout.replay and tests/delve.replay, made by tests/breakoutrecord.sh
# and tests/delverecord.sh with real X keys and clicks) replayed at 30, 60, 144 and unlimited
# frames a second, and fast-forward: each run ends on the same last frame, the one the window
# showed as it was played where the recording kept it (RECORDING.png), with the log the game
# wrote then (RECORDING.log), and the fast one runs unpaced, FAST ticks to each frame drawn. A
# screenshot at tick MIDPLAY, in mid play, is the same paced and fast-forward. TICKRATE is the
# game's, for the time played.
#   tests/replayed.sh path/to/example-GAME path/to/orrery-compare RECORDING TICKRATE MIDPLAY
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
compare=$(readlink -f "$2")
recorded=$(readlink -f "$3")
tickrate=$4
MIDPLAY=$5
game=$(basename "$recorded" .replay)
FAST=50
ticks=$(awk '$1 == "end" { print $2 }' "$recorded")

# Replays with the options given, as NAME, in the background: its log NAME.out, its last frame
# NAME.png, each from the settings the recording began with: none
replay() {
  local name=$1
  shift
  XDG_CONFIG_HOME="$work/$name.config" timeout 120 "$bin" --log --replay "$recorded" --screenshot "$work/$name.png" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" </dev/null &
  echo $! >"$work/$name.pid"
}

# Whether NAME ended well with the log and the ticks of the game as it was played
played() {
  local name=$1 rc=0
  wait "$(<"$work/$name.pid")" || rc=$?
  [ $rc -eq 0 ] || { fail "$name: exit status $rc; $(tail -n 3 "$work/$name.err")"; return 1; }
  cmp -s "$work/$name.out" "$recorded.log" ||
    fail "$name: the log went $(tr '\n' '|' <"$work/$name.out"), not $(tr '\n' '|' <"$recorded.log")"
  grep -q "^replay: $ticks ticks in " "$work/$name.err" || fail "$name: not $ticks ticks: $(grep '^replay:' "$work/$name.err")"
}

# Whether frames A and B are the same, pixel for pixel: orrery-compare's status
same() { "$compare" "$work/$1.png" "$work/$2.png" --tolerance 0 --pixels 0 --diff "$work/$2.diff.png" >"$work/$2.compare" 2>&1; }

# The same last frame as at 60 frames a second
samelast() { same fps60 "$1" || fail "$1: the last frame is not 60's: $(cat "$work/$1.compare")"; }

# Side by side: the pacing holds each run to its own rate whatever the others do
for fps in 60 30 144 0; do replay "fps$fps" --fps "$fps"; done
replay fast --fast $FAST
replay tick144 --fps 144 --at tick:$MIDPLAY
replay tickfast --fast $FAST --at tick:$MIDPLAY
# Fast-forward draws its second frame at tick 2 FAST
replay frame2 --fast $FAST --at frame:2
replay tick2fast --fast $FAST --at tick:$((2 * FAST))
if played fps60 && [ -f "$recorded.png" ]; then
  # The game ends on the frame the window showed as it was played
  cp "$recorded.png" "$work/played.png"
  same played fps60 || fail "fps 60: the last frame is not the one played: $(cat "$work/fps60.compare")"
fi
for fps in 30 144 0; do played "fps$fps" && samelast "fps$fps"; done

if played fast; then
  samelast fast
  # Unpaced: FAST ticks to a frame, so the frames drawn are fixed by the ticks alone
  read -r seconds frames < <(sed -n 's/^replay: [0-9]* ticks in \([0-9.]*\) s, \([0-9]*\) frames drawn$/\1 \2/p' "$work/fast.err")
  [ "${frames:-}" = $(((ticks + FAST - 1) / FAST)) ] || fail "fast: ${frames:-no} frames drawn, not one per $FAST ticks"
  played=$(awk -v t="$ticks" -v r="$tickrate" 'BEGIN { printf "%.3f", t / r }')
  echo "fast-forward: $ticks ticks ($played s played) replayed in ${seconds:-?} s, $(awk -v s="${seconds:-0}" -v p="$played" 'BEGIN { printf "%.3f", s / p }') of the time played"
fi

if played tick144 && played tickfast; then
  same tick144 tickfast || fail "tick $MIDPLAY: not the same frame paced and fast-forward: $(cat "$work/tickfast.compare")"
  same fps60 tick144 && fail "tick $MIDPLAY: the frame is the last one, not the play in mid flight"
fi

if played frame2 && played tick2fast; then
  same frame2 tick2fast || fail "frame 2 fast-forward is not tick $((2 * FAST)): $(cat "$work/tick2fast.compare")"
fi

[ $failures -eq 0 ] && echo "$game replay: all checks passed"
exit $((failures > 0))
