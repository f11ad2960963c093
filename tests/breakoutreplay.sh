#!/usr/bin/env bash
# The recorded game of Breakout (tests/breakout.replay, made by tests/breakoutrecord.sh with
# real X keys and clicks) replayed at 30, 60, 144 and unlimited frames a second, and fast-
# forward: each run ends on the same last frame with the log the game wrote as it was played,
# and the fast one runs unpaced, FAST ticks to each frame drawn.
#   tests/breakoutreplay.sh path/to/example-breakout path/to/orrery-compare
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
compare=$(readlink -f "$2")
recorded="$here/breakout.replay"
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
  cmp -s "$work/$name.out" "$here/breakout.replay.log" ||
    fail "$name: the log went $(tr '\n' '|' <"$work/$name.out"), not $(tr '\n' '|' <"$here/breakout.replay.log")"
  grep -q "^replay: $ticks ticks in " "$work/$name.err" || fail "$name: not $ticks ticks: $(grep '^replay:' "$work/$name.err")"
}

# The same last frame as at 60 frames a second
samelast() {
  "$compare" "$work/fps60.png" "$work/$1.png" --tolerance 0 --pixels 0 --diff "$work/$1.diff.png" >"$work/$1.compare" 2>&1 ||
    fail "$1: the last frame is not 60's: $(cat "$work/$1.compare")"
}

# Side by side: the pacing holds each run to its own rate whatever the others do
for fps in 60 30 144 0; do replay "fps$fps" --fps "$fps"; done
replay fast --fast $FAST
played fps60
for fps in 30 144 0; do played "fps$fps" && samelast "fps$fps"; done

if played fast; then
  samelast fast
  # Unpaced: FAST ticks to a frame, so the frames drawn are fixed by the ticks alone
  read -r seconds frames < <(sed -n 's/^replay: [0-9]* ticks in \([0-9.]*\) s, \([0-9]*\) frames drawn$/\1 \2/p' "$work/fast.err")
  [ "${frames:-}" = $(((ticks + FAST - 1) / FAST)) ] || fail "fast: ${frames:-no} frames drawn, not one per $FAST ticks"
  played=$(awk -v t="$ticks" 'BEGIN { printf "%.3f", t / 120 }')
  echo "fast-forward: $ticks ticks ($played s played) replayed in ${seconds:-?} s, $(awk -v s="${seconds:-0}" -v p="$played" 'BEGIN { printf "%.3f", s / p }') of the time played"
fi

[ $failures -eq 0 ] && echo "breakout replay: all checks passed"
exit $((failures > 0))
