# Shell functions for driving the launcher's window from outside; source this file.
# shellcheck shell=bash

# Runs COMMAND every tenth of a second until it succeeds or SECONDS have gone by; then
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
    sleep 0.1
  done
}

# Prints the id of the viewable window of process PID titled exactly "test". xdotool ORs
# its criteria unless told --all: without it, any window of the process would do
#   titledtest PID
titledtest() {
  local id
  id=$(xdotool search --all --onlyvisible --pid "$1" --name '^test$' 2>/dev/null | head -n 1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
}

# Whether process PID has ended
ended() { ! kill -0 "$1" 2>/dev/null; }

# Prints the id of the viewable window titled "test" that process PID opens, waiting up
# to SECONDS for it. Prints nothing, and says why on standard error, if the process ends
# first or time runs out.
#   launcherwindow PID SECONDS
launcherwindow() {
  local pid=$1 deadline=$((SECONDS + $2)) id
  until id=$(titledtest "$pid"); do
    if ended "$pid"; then
      echo "process $pid ended before a window titled test showed" >&2
      return
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "gave up after $2 s waiting for a window titled test of process $pid" >&2
      return
    fi
    sleep 0.1
  done
  echo "$id"
}

# Whether the pixel at X,Y of window ID is white: the welcome scene has been drawn
#   white ID X Y
white() {
  local rgb
  rgb=$(import -window "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null)
  [ "$rgb" = "255,255,255" ]
}

# Presses Escape in window ID, which raylib takes as a request to close
pressescape() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool key --window "$1" Escape
}
