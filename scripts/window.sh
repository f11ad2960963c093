# Shell functions for driving the launcher's window from outside; source this file.
# shellcheck shell=bash

# Runs COMMAND every twentieth of a second until it succeeds or SECONDS have gone by; then
# says on standard error what it waited for, and fails
#   waitfor SECONDS WHAT COMMAND [ARGS...]
waitfor() {
  local seconds=$1 deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then
      echo "gave up after $seconds s waiting for $what" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Prints the id of the viewable window of process PID whose title matches the regular
# expression TITLE. xdotool ORs its criteria unless told --all: without it, any window of
# the process would do
#   titled PID TITLE
titled() {
  local id
  id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
}

# Whether process PID has ended
ended() { ! kill -0 "$1" 2>/dev/null; }

# Starts COMMAND in the background and sets pid to its process id, as `COMMAND &` and
# pid=$! do, but keeps its exit status in the file NAME.status for exitstatus. bash drops
# the status it saved for a finished job as soon as a later child of its own is given the
# same process id ("wait: pid N is not a child of this shell"), and process ids here wrap
# at 32768, within a few minutes on a busy machine: a script that polls while a program
# runs under valgrind forks past that. The process in between forks the command alone and
# waits for it at once. COMMAND may be a shell function that ends by exec.
#   launch NAME COMMAND [ARGS...]   (redirections as for COMMAND itself)
launch() {
  local name=$1
  shift
  pid=
  rm -f "$name.pid" "$name.status"
  {
    set +e # the status is the point, even in a script that stops at the first failure
    "$@" &
    echo $! >"$name.pid"
    wait $!
    echo $? >"$name.status"
  } &
  waitfor 30 "the process id of $*" test -s "$name.pid" || return 1
  read -r pid <"$name.pid"
}

# Whether the command launch started as NAME has ended
finished() { [ -s "$1.status" ]; }

# Returns the exit status of the command launch started as NAME, waiting up to SECONDS for
# it to end. One still running then is killed, after saying on standard error what was
# waited for, and its status is the kill's (143); 124 if even that never comes
#   exitstatus NAME SECONDS WHAT
exitstatus() {
  if ! waitfor "$2" "$3" finished "$1"; then
    kill "$(<"$1.pid")" 2>/dev/null
    waitfor 30 "the exit status of $1 once killed" finished "$1" || return 124
  fi
  local status
  read -r status <"$1.status"
  return "$status"
}

# Prints the id of the viewable window of process PID whose title matches TITLE, waiting
# up to SECONDS for it. Prints nothing, and says why on standard error, if the process
# ends first or time runs out.
#   titledwindow PID TITLE SECONDS
titledwindow() {
  local pid=$1 deadline=$((SECONDS + $3)) id
  until id=$(titled "$pid" "$2"); do
    if ended "$pid"; then
      echo "process $pid ended before a window titled '$2' showed" >&2
      return
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "gave up after $3 s waiting for a window titled '$2' of process $pid" >&2
      return
    fi
    sleep 0.1
  done
  echo "$id"
}

# The launcher's window: titled exactly "test"
#   launcherwindow PID SECONDS
launcherwindow() { titledwindow "$1" '^test$' "$2"; }

# Whether the pixel at X,Y of window ID is white: the welcome scene has been drawn
#   white ID X Y
white() {
  local rgb
  rgb=$(import -window "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null)
  [ "$rgb" = "255,255,255" ]
}

# Whether window ID stands at the centre of the screen, where raylib moves a window just
# after showing it at the top-left corner
#   centred ID
centred() {
  { xwininfo -root && xwininfo -id "$1"; } 2>/dev/null | awk 'BEGIN { n = 0 }
    /Absolute upper-left X:/ { x[n] = $4 } /Absolute upper-left Y:/ { y[n] = $4 }
    /Width:/ { w[n] = $2 } /Height:/ { h[n++] = $2 }
    END { exit !(n == 2 && x[1] == int((w[0] - w[1]) / 2) && y[1] == int((h[0] - h[1]) / 2)) }'
}

# Whether window ID has gone
gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }

# Presses Escape in window ID, which raylib takes as a request to close, as real key events
# to the focused window, and holds it until the window has gone (up to 10 seconds): raylib
# reads Escape from its per-frame key state, where a press and release inside one frame
# leave no trace. Sent to the window itself, a release fails once the program has closed,
# and the next program on the same server then gets no input at all
pressescape() {
  xdotool windowfocus "$1" keydown Escape
  waitfor 10 "window $1 to close after Escape" gone "$1"
  xdotool keyup Escape
}

# Whether FILE has at least N lines matching PATTERN
#   haslines FILE PATTERN N
haslines() { [ "$(grep -c -E "$2" "$1" 2>/dev/null)" -ge "$3" ]; }

# Waits up to SECONDS until FILE has at least N lines matching PATTERN; says what it
# waited for, and how many it found, when time runs out
#   waitlines FILE PATTERN N SECONDS
waitlines() {
  waitfor "$4" "$3 lines matching '$2' in $1" haslines "$1" "$2" "$3" ||
    { echo "found $(grep -c -E "$2" "$1" 2>/dev/null)" >&2; return 1; }
}
