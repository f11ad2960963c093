# What the scripts that record a game for tests/replayed.sh share; source it first, in place of
# script.sh, with the script's own arguments (the game, then DIR):
#   . "$(dirname "$(readlink -f "$0")")/recording.sh" "$@"
# Sources script.sh and player.sh; sets out (DIR, made absolute) and a recording's patience; a
# line that never comes (expect) ends the script, which has nothing to record then. Has the
# functions record, hold and keep.
# shellcheck shell=bash

# shellcheck source=script.sh
. "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/script.sh" "$@"
out=$(readlink -f "$2")
# shellcheck source=player.sh
. "$here/player.sh" "$@"
patience=60
# shellcheck disable=SC2034 # script.sh's expect reads it
expectfatal=1

# Starts the game NAME, whose window is titled "orrery: NAME", as the session game with the
# arguments given, its input recorded to DIR/NAME.replay
#   record NAME [ARGS...]
record() {
  title="^orrery: $1\$" recorded=$out/$1
  shift
  start game "$@" --record "$recorded.replay" || exit 1
}

# A key held for SECONDS, as long as a player would hold it
#   hold KEY SECONDS
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# Escape closes the window: once the game has ended, its log is kept beside the recording,
# as DIR/NAME.replay.log, and the recording is told
keep() {
  pressescape "$id"
  exitstatus "$work/game" "$patience" "the game to end after Escape" || { echo "the game did not end"; exit 1; }
  cp "$work/game.out" "$recorded.replay.log"
  echo "recorded: $recorded.replay, $(grep -c . "$recorded.replay") lines; the log ends:"
  tail -n 30 "$recorded.replay.log"
}
