#!/usr/bin/env bash
# The widgets example driven from outside with real X input: clicks on each widget, "héllo"
# typed into the text input and Enter, at 60 ticks a second and at 5, where a click or a
# whole word falls inside one tick. The --log lines must come out exactly. The window gets
# an Xvfb server of its own, so no other test's window can take the pointer or the keys.
#   tests/widgets.sh path/to/example-widgets
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT

# Waits up to 30 seconds for a line number N in FILE, which must be exactly TEXT
expectline() {
  local file=$1 n=$2 want=$3 got
  waitlines "$file" '' "$n" 30 || { fail "no line $n \"$want\"; the program said: $(cat "$file")"; return 1; }
  got=$(sed -n "${n}p" "$file")
  [ "$got" = "$want" ] || { fail "line $n is \"$got\", not \"$want\""; return 1; }
}

# Clicks at window pixel X Y
clickat() { xdotool mousemove --window "$id" "$1" "$2" click 1; }

run() {
  local rate=$1 out="$work/out.$1"
  : >"$out"
  launch "$work/run.$rate" "$bin" --log --tickrate "$rate" >"$out" 2>"$work/err.$rate" </dev/null
  id=$(titledwindow "$pid" '^orrery: widgets$' 30)
  if [ -z "$id" ]; then
    kill "$pid" 2>/dev/null
    exitstatus "$work/run.$rate" 30 "tickrate $rate: the program to end once killed"
    fail "tickrate $rate: no window titled \"orrery: widgets\" (status $?); it said: $(grep -v '^INFO' "$work/err.$rate" | tail -n 5)"
    pid=
    return
  fi
  # A key for é, on keycode 250, which Xvfb's keyboard leaves to spare. The server resets
  # its keyboard whenever its last client leaves, so this is done while the program is
  # connected.
  xmodmap -e 'keycode 250 = eacute Eacute'
  xdotool windowfocus --sync "$id"
  clickat 100 40 && expectline "$out" 1 "button Start" &&
    clickat 100 100 && expectline "$out" 2 "toggle Sound off" &&
    clickat 32 152 && expectline "$out" 3 "checkbox Grid on" &&
    clickat 180 200 && expectline "$out" 4 "slider Volume 0.80" &&
    clickat 140 256 && xdotool type --delay 20 h && xdotool key eacute && xdotool type --delay 20 llo &&
    xdotool key Return && expectline "$out" 5 "submit héllo"
  pressescape "$id"
  exitstatus "$work/run.$rate" 10 "tickrate $rate: the program to end after Escape" || fail "tickrate $rate: exit status $?"
  pid=
  local want
  want=$(printf '%s\n' "button Start" "toggle Sound off" "checkbox Grid on" "slider Volume 0.80" "submit héllo")
  [ "$(cat "$out")" = "$want" ] || fail "tickrate $rate: the log is not exactly the five lines: $(cat -A "$out")"
}

for rate in 60 5; do run "$rate"; done

# The light theme on its light backdrop; an unknown theme is a usage error; --log alone
# writes nothing while nothing happens
"$bin" --theme light --frames 5 --screenshot "$work/light.png" >/dev/null 2>&1 </dev/null || fail "--theme light exited $?"
backdrop=$(convert "$work/light.png" -format '%[fx:int(255*p{5,5}.r)],%[fx:int(255*p{5,5}.g)],%[fx:int(255*p{5,5}.b)]' info:)
[ "$backdrop" = "235,235,240" ] || fail "light backdrop is $backdrop"
"$bin" --theme dark >/dev/null 2>"$work/usage" </dev/null
rc=$?
{ [ $rc -eq 2 ] && grep -q '^usage: .*--theme NAME' "$work/usage"; } || fail "--theme dark: status $rc, $(cat "$work/usage")"
"$bin" --log --frames 5 >"$work/quiet" 2>/dev/null </dev/null
[ -s "$work/quiet" ] && fail "--log with no input wrote: $(cat -A "$work/quiet")"

[ $failures -eq 0 ] && echo "widgets: all checks passed"
exit $((failures > 0))
