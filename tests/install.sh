# What the scripts that check an installed orrery share; source it first, with the build:
#   . "$(dirname "$(readlink -f "$0")")/install.sh" BUILD_DIR
# Sources scratch.sh, sets build (the folder, made absolute) and installs it into the prefix
# work/prefix. A failed install shows its log and ends the script.
# shellcheck shell=bash

# shellcheck source=scratch.sh
. "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/scratch.sh"
build=$(readlink -f "$1")
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
