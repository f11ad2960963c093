#!/usr/bin/env bash
# The launcher under valgrind memcheck, without a display and then in a window of its own
# Xvfb server until it has drawn the welcome scene, ended by Escape: no invalid access, no
# uninitialised value, and no leak but the two nodes named in memcheck.supp.
#   tests/memcheck.sh path/to/orrery-test
set -u
# shellcheck source-path=SCRIPTDIR source=script.sh
. "$(dirname "$(readlink -f "$0")")/script.sh" "$@"

# shellcheck source=valgrind.sh
. "$here/valgrind.sh"

(cd "$work" && timeout 300 env -u DISPLAY "${memcheck[@]}" "$bin" >headless.out 2>headless.err </dev/null)
rc=$?
[ $rc -ne 124 ] || fail "headless: no end under memcheck within 300 s"
[ $rc -eq 0 ] || { fail "headless: memcheck status $rc"; grep -E '^==[0-9]+== ' "$work/headless.err" | tail -n 40; }

launch "$work/windowed" env -C "$work" "${memcheck[@]}" "$bin" >"$work/windowed.out" 2>"$work/windowed.err" </dev/null
id=$(launcherwindow "$pid" 180)
if [ -z "$id" ]; then
  fail "no window under memcheck; the program said: $(grep -v '^==' "$work/windowed.out" "$work/windowed.err" | tail -n 20)"
  kill "$pid" 2>/dev/null
else
  waitfor 180 "the welcome scene under memcheck" white "$id" 5 5 || fail "the window stayed blank under memcheck"
  pressescape "$id"
fi
exitstatus "$work/windowed" 180 "memcheck to end after Escape"
rc=$?
[ $rc -eq 0 ] || { fail "windowed: memcheck status $rc"; grep -E "^==[0-9]+== " "$work/windowed.err" | grep -m1 -A25 -E "Invalid|uninitialised|Conditional|Syscall|Mismatched|lost in loss"; }
grep -q 'ERROR SUMMARY: 0 errors' "$work/windowed.err" || fail "windowed: memcheck reported errors"

[ $failures -eq 0 ] && echo "memcheck: all checks passed"
exit $((failures > 0))
