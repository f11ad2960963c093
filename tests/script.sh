# What every end-to-end script that drives a window shares. Source it first, with the
# script's own arguments:   . "$(dirname "$(readlink -f "$0")")/script.sh" "$@"
# It runs the script again on an Xvfb server of its own, so no other test's window can cover
# its windows or take its keys and pointer; then sources scripts/window.sh and sets bin (the
# first argument, made absolute), here (this folder), work (a scratch folder, removed at
# exit, which is also XDG_CONFIG_HOME), failures and fail, which prints a failure and counts it.
if [ -z "${ORRERY_OWN_SERVER:-}" ]; then
  ORRERY_OWN_SERVER=1 exec "$(dirname "$(readlink -f "$0")")/../scripts/xvfb" --new "$0" "$@"
fi
bin=$(readlink -f "$1")
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
# shellcheck source-path=SCRIPTDIR source=../scripts/window.sh
. "$here/../scripts/window.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Programs keep their settings in the scratch folder, never in the user's own
export XDG_CONFIG_HOME="$work/config"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
