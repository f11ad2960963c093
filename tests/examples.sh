#!/usr/bin/env bash
# Each example run for a few frames in a window (needs DISPLAY), its screenshot checked
# at a few pixels, and its usage error for a bad argument.
#   tests/examples.sh DIR_WITH_EXAMPLES
set -u
dir=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# name, then x,y=r,g,b checks
check() {
  local name=$1
  shift
  timeout 60 "$dir/example-$name" --frames 10 --screenshot "$work/$name.png" >"$work/$name.out" 2>&1 </dev/null
  local rc=$?
  [ $rc -ne 124 ] || fail "$name: 10 frames did not end within 60 s"
  [ $rc -eq 0 ] || [ $rc -eq 124 ] || fail "$name exited $rc"
  [ -f "$work/$name.png" ] || { fail "$name made no screenshot"; return; }
  for spec in "$@"; do
    local at=${spec%%=*} want=${spec#*=}
    local got
    got=$(pixel "$work/$name.png" "${at%,*}" "${at#*,}")
    [ "$got" = "$want" ] || fail "$name at ($at): $got, not $want"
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

[ $failures -eq 0 ] && echo "examples: all checks passed"
exit $((failures > 0))
