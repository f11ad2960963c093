# What every test script keeps: a scratch folder, work, removed at exit, and a count of
# failures, with fail, which prints a failure and counts it. Source it first:
#   . "$(dirname "$(readlink -f "$0")")/scratch.sh"
# shellcheck shell=bash

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
