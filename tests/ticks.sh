#!/usr/bin/env bash
# Fixed ticks hold their rate in real time: the ticks example at 60 ticks a second for
# three seconds, at 30, 60 and 144 frames a second and unlimited, reports ticks run plus
# ticks dropped within 1% of 60 times the seconds its schedule ran. Both cover one span,
# from the schedule's first call to its last; the first tick falls due at its very start,
# so the span holds one tick more than its length times the rate, less the part of a tick
# the last call comes before the next. Needs DISPLAY.
#   tests/ticks.sh path/to/example-ticks
set -u
bin=$(readlink -f "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for fps in 30 60 144 0; do
  report=$(timeout 60 "$bin" --tickrate 60 --fps $fps --seconds 3 --report 2>/dev/null </dev/null)
  rc=$?
  [ $rc -ne 124 ] || { fail "--fps $fps: a run of 3 s did not end within 60 s"; continue; }
  [ $rc -eq 0 ] || { fail "--fps $fps: exit status $rc"; continue; }
  [ "$(printf '%s\n' "$report" | wc -l)" -eq 1 ] || fail "--fps $fps: more than one line on standard output: $report"
  read -r word1 ticks word2 dropped word3 seconds <<<"$report"
  [ "$word1 $word2 $word3" = "ticks dropped seconds" ] || { fail "--fps $fps: report reads '$report'"; continue; }
  awk -v t="$ticks" -v d="$dropped" -v s="$seconds" 'BEGIN { e = 60 * s; n = t + d - 1; exit !(n >= e * 0.99 && n <= e * 1.01) }' ||
    fail "--fps $fps: $ticks ticks and $dropped dropped in $seconds s, less the first, not within 1% of $(awk -v s="$seconds" 'BEGIN { print 60 * s }')"
  echo "--fps $fps: $report"
done

[ $failures -eq 0 ] && echo "ticks: all checks passed"
exit $((failures > 0))
