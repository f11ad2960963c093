# What every end-to-end script that drives a window shares. Source it first, with the
# script's own arguments:   . "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
# It runs the script again on an Xvfb server of its own, so no other test's window can cover
# its windows or take its keys and pointer; then sources scripts/window.sh and scratch.sh
# (work, failures and fail), whose scratch folder is also XDG_CONFIG_HOME, sets bin (the first
# argument, made absolute) and here (this folder), and has expect, which waits for a line of
# the log that expectlog names, and waitpixel, which waits for a colour in the window.
if [ -z "${ORRERY_OWN_SERVER:-}" ]; then
  ORRERY_OWN_SERVER=1 exec "$(dirname "$(readlink -f "$0")")/../scripts/xvfb" --new "$0" "$@"
fi
bin=$(readlink -f "$1")
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
# shellcheck source-path=SCRIPTDIR source=../scripts/window.sh
. "$here/../scripts/window.sh"
# shellcheck source=scratch.sh
. "$here/scratch.sh"
# Programs keep their settings in the scratch folder, never in the user's own
export XDG_CONFIG_HOME="$work/config"

# What expect and waitpixel read, for the script to set: the log expect waits on (expectlog),
# the seconds a line or a colour may take (patience), the name a miss's message begins with
# (expectname), the standard error whose last lines expect's ends with (expecterr, valgrind's
# lines left out), and whether a miss of expect ends the script (expectfatal)
expectlog=
patience=30
expectname=
expecterr=
expectfatal=

# Waits for the Nth line matching PATTERN in expectlog. A miss is a failure, told with the log
# so far; it returns 1, or ends the script when expectfatal is set
#   expect PATTERN [N]
expect() {
  waitlines "$expectlog" "$1" "${2:-1}" "$patience" && return 0
  local said
  said="${expectname:+$expectname: }no line '$1' (number ${2:-1}); the log so far: $(tail -n 20 "$expectlog" | tr '\n' '|')"
  [ -z "$expecterr" ] || said+="; standard error ends: $(grep -v '^==' "$expecterr" | tail -n 5)"
  fail "$said"
  [ -z "$expectfatal" ] || exit 1
  return 1
}

# Waits until window id shows colour R,G,B at X,Y, looking at it from outside. A miss is a
# failure, told with WHAT was waited for and the colour shown, that returns 1
#   waitpixel X Y R,G,B WHAT
waitpixel() {
  local got
  for _ in $(seq $((patience * 5))); do
    got=$(import -window "$id" -crop "1x1+$1+$2" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null)
    [ "$got" = "$3" ] && return 0
    sleep 0.2
  done
  fail "${expectname:+$expectname: }$4: at ($1, $2) the window shows $got, not $3"
  return 1
}
