# What the scripts that play a game through its window share; source it after script.sh,
# with the script's own arguments, once `title` holds the pattern of the game's window title:
#   . "$here/player.sh" "$@"
# A second argument --memcheck runs each session under valgrind memcheck, with more patience.
# Sets wrap (and patience, under memcheck), and the functions start, clickat, finish and
# memcheckclean; expect waits on the log of the session started last.
# shellcheck shell=bash

wrap=()
if [ "${2:-}" = "--memcheck" ]; then
  # shellcheck source=valgrind.sh
  . "$here/valgrind.sh"
  wrap=("${memcheck[@]}")
  patience=240
fi

# Starts a session in the background with --log and the arguments given: pid and id (its
# window) are set, its log is NAME.out and its standard error NAME.err, and expect waits on
# them
#   start NAME [ARGS...]
start() {
  name=$1
  shift
  # shellcheck disable=SC2034 # script.sh's expect reads them
  expectname=$name expectlog=$work/$name.out expecterr=$work/$name.err
  launch "$work/$name" "${wrap[@]}" "$bin" --log "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  id=$(titledwindow "$pid" "$title" "$patience")
  [ -n "$id" ] && return 0
  fail "$name: no window; it said: $(grep -v '^==' "$work/$name.err" | tail -n 5)"
  kill "$pid" 2>/dev/null
  return 1
}

clickat() {
  xdotool mousemove --window "$id" "$1" "$2"
  xdotool click 1
}

# Escape on the title closes the window: the session must then end by itself, cleanly, with
# nothing on standard output but lines matching LINES, the log's own
#   finish LINES
finish() {
  pressescape "$id"
  exitstatus "$work/$name" "$patience" "$name to end after Escape on the title"
  local rc=$?
  [ $rc -eq 0 ] || fail "$name: exit status $rc; $(grep -m1 -A25 -E 'Invalid|uninitialised|Conditional|definitely lost in|ERROR: |runtime error' "$work/$name.err")"
  local stray
  stray=$(grep -vE "$1" "$work/$name.out")
  [ -z "$stray" ] || fail "$name: standard output has more than the log: $(head -n 3 <<<"$stray")"
}

# Under memcheck, each session named must have reported no error
#   memcheckclean NAME...
memcheckclean() {
  [ ${#wrap[@]} -gt 0 ] || return 0
  local session
  for session in "$@"; do
    grep -q 'ERROR SUMMARY: 0 errors' "$work/$session.err" || fail "$session: memcheck reported errors"
  done
}
