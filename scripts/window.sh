# Shell functions for driving the launcher's window from outside; source this file.

# Prints the id of the viewable window titled "test" (or matching the pattern TITLE) that
# process PID opens, waiting up to SECONDS for it. Prints nothing if the process ends
# first or time runs out.
#   launcherwindow PID SECONDS [TITLE]
launcherwindow() {
  local pid=$1 id
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --pid "$pid" --name "${3:-^test\$}" 2>/dev/null | head -n 1)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return
    fi
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}

# Presses Escape in window ID, which raylib takes as a request to close
pressescape() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool key --window "$1" Escape
}
