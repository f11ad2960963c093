#!/usr/bin/env bash
# Breakout heard through a pulseaudio server of the script's own: its autoplay with sound on
# is heard as bricks break, with the title's Sound toggle off (--mute) it is silence, and
# with no server at all the game says one warning, plays on and ends cleanly. The sound
# example, beside it, is heard playing as it starts
#   tests/breakoutsound.sh path/to/example-breakout path/to/example-sound
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
patience=60

# The server's socket, cookie and state in the scratch folder; clients never start their own
export XDG_RUNTIME_DIR=$work/run HOME=$work PULSE_CLIENTCONFIG=$work/client.conf PULSE_LATENCY_MSEC=200
mkdir -p "$XDG_RUNTIME_DIR"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
launch "$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-level=error \
  -L "module-null-sink sink_name=orrery" -L module-native-protocol-unix
waitfor $patience "the sound server" test -S "$XDG_RUNTIME_DIR/pulse/native" || exit 1

# A program run to its end, recorded; its output is NAME.out, what it played NAME.raw
listen() {
  local name=$1
  shift
  launch "$work/$name.rec" parec -d orrery.monitor --format=s16le --rate=44100 --channels=1 "$work/$name.raw"
  waitfor $patience "the recording of $name" test -s "$work/$name.raw" || return 1
  launch "$work/$name" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  exitstatus "$work/$name" $patience "$name to end" || fail "$name: exit status $?"
  kill "$(<"$work/$name.rec.pid")"
  exitstatus "$work/$name.rec" $patience "the recording of $name to end"
}

# What sox measures of a recording
measure() { sox -t raw -r 44100 -e signed -b 16 -c 1 "$work/$1.raw" -n stat 2>&1 | sed -n "s/^$2: *//p"; }

game=("$bin" --autoplay --log --seed 7 --frames 600)
listen on "${game[@]}"
bricks=$(grep -c '^brick ' "$work/on.out")
[ "$bricks" -gt 0 ] || fail "sound on: no brick broke in 600 frames"
rms=$(measure on "RMS     amplitude")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "sound on: $bricks bricks broke, yet RMS amplitude $rms"

listen off "${game[@]}" --mute
bricks=$(grep -c '^brick ' "$work/off.out")
[ "$bricks" -gt 0 ] || fail "sound off: no brick broke in 600 frames"
peak=$(measure off "Maximum amplitude")
awk -v p="$peak" 'BEGIN { exit !(p < 0.002) }' || fail "sound off: $bricks bricks broke, heard at peak $peak"

listen example "$(readlink -f "$2")" --play --frames 120
rms=$(measure example "RMS     amplitude")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "sound example: RMS amplitude $rms"

kill "$(<"$work/pulse.pid")"
exitstatus "$work/pulse" $patience "the sound server to end"

# No server: one warning on standard output, and the game plays on to its last frame
launch "$work/none" "$bin" --autoplay --seed 7 --frames 300 >"$work/none.out" 2>"$work/none.err" </dev/null
exitstatus "$work/none" $patience "the game without sound to end" || fail "no server: exit status $?"
warnings=$(grep -c 'no audio device' "$work/none.out")
[ "$warnings" -eq 1 ] || fail "no server: $warnings warnings, not one: $(cat "$work/none.out")"

[ "$failures" -eq 0 ] && echo "breakout sound: all passed"
exit $((failures > 0))
