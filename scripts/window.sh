# Shell functions for driving the launcher's window from outside; source this file.

# Prints the id of the viewable window titled "test" that process PID opens, waiting
# up to SECONDS for it. Prints nothing if the process ends first or time runs out.
#   launcherwindow PID SECONDS
launcherwindow() {
  local pid=$1 id
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --pid "$pid" --name '^test$' 2>/dev/null | head -n 1)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return
    fi
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}

# Presses Escape in window ID, which raylib takes as a request to close, and holds it until
# the window has gone (up to 10 seconds): raylib reads Escape from its per-frame key state,
# where a press and release inside one frame leave no trace
pressescape() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool keydown --window "$1" Escape 2>/dev/null
  for _ in $(seq 100); do
    xwininfo -id "$1" >/dev/null 2>&1 || break
    sleep 0.1
  done
  # To the server, not the window: xdotool pressed it there if the window had the focus
  xdotool keyup Escape
}

# Prints the id of the viewable window of process PID whose title matches the regular
# expression TITLE, waiting up to SECONDS for it. Both must match (--all).
#   titledwindow PID TITLE SECONDS
titledwindow() {
  local pid=$1 id
  for _ in $(seq $(($3 * 10))); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$2" 2>/dev/null | head -n 1)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return
    fi
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}

# Waits up to SECONDS until FILE has at least N lines matching PATTERN; says what it
# waited for when time runs out
#   waitlines FILE PATTERN N SECONDS
waitlines() {
  for _ in $(seq $(($4 * 20))); do
    [ "$(grep -c -E "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
    sleep 0.05
  done
  echo "waited $4 s for $3 lines matching '$2' in $1; found $(grep -c -E "$2" "$1" 2>/dev/null)" >&2
  return 1
}
