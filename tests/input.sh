#!/usr/bin/env bash
# Real X input through the input example: key presses, key taps and clicks sent with
# xdotool are each seen by exactly one tick, with far more frames than ticks and with
# several ticks in a frame. On an Xvfb server of its own, so no other window takes the keys.
#   tests/input.sh path/to/example-input
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"

# name, then the example's options
session() {
  local name=$1 out="$work/$1.out"
  shift
  local pid id
  launch "$work/$name" "$bin" --log "$@" >"$out" 2>"$work/$name.err" </dev/null
  id=$(titledwindow "$pid" '^orrery: input$' 30)
  if [ -z "$id" ]; then
    fail "$name: no window; it said: $(tail -n 5 "$work/$name.err")"
    kill "$pid" 2>/dev/null
    return
  fi
  # The pointer goes where the window will stay: placed before raylib has centred it, the
  # clicks would land outside
  waitfor 30 "$name's window at the centre of the screen" centred "$id" || fail "$name: the window never moved to the centre"
  xdotool windowfocus --sync "$id"
  xdotool mousemove --window "$id" 200 120
  # 30 presses held across frames, 30 taps and 30 clicks each pressed and released at once
  for _ in $(seq 30); do
    xdotool keydown a
    sleep 0.03
    xdotool keyup a
  done
  # A key held past the server's repeat delay (660 ms) types once: the servers the tests
  # run on do not repeat keys, so no press here can type twice however long the load holds it
  xdotool keydown b
  sleep 1
  xdotool keyup b
  xdotool key --delay 20 --repeat 30 space
  xdotool click --delay 20 --repeat 30 1
  waitlines "$out" '^button 0 up 200 120$' 30 20 || fail "$name: the clicks did not all arrive"
  pressescape "$id"
  exitstatus "$work/$name" 10 "$name to end after Escape" || fail "$name: exit status $?"
  local -A want=(['^key 65$']=30 ['^char 97$']=30 ['^key 66$']=1 ['^char 98$']=1 ['^key 32$']=30 ['^char 32$']=30
    ['^button 0 down 200 120$']=30 ['^button 0 up 200 120$']=30)
  local pattern got
  for pattern in "${!want[@]}"; do
    got=$(grep -c -E "$pattern" "$out")
    [ "$got" -eq "${want[$pattern]}" ] || fail "$name: $got lines matching $pattern, not ${want[$pattern]}"
  done
}

session fewticks --tickrate 10 --fps 0
session manyticks --tickrate 240 --fps 60

[ $failures -eq 0 ] && echo "input: all checks passed"
exit $((failures > 0))
