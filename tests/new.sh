#!/usr/bin/env bash
# orrery-new on a fresh install: the folder it writes builds against the installed package
# alone and passes its own tests (replay, frame, memcheck) as they are; a name it cannot use
# or a folder already there is refused, writing nothing.
#   tests/new.sh BUILD_DIR
set -u
# shellcheck source-path=SCRIPTDIR source=install.sh
. "$(dirname "$(readlink -f "$0")")/install.sh" "$1"
cd "$work" || exit 1
"$work/prefix/bin/orrery-new" games/hop >new.log 2>&1 || { cat new.log; fail "orrery-new games/hop"; }
for f in CMakeLists.txt README.md .gitignore src/main.cpp src/title.cpp src/play.cpp assets/player.png \
  tests/play.replay tests/play.replay.log tests/play.png tests/page.json; do
  [ -f "games/hop/$f" ] || fail "orrery-new wrote no $f"
done
grep -q 'project(hop ' games/hop/CMakeLists.txt || fail "the project is not named hop"
grep -rq '@NAME@' games/hop && fail "a placeholder is left: $(grep -rl '@NAME@' games/hop)"

# As the game's README says, with nothing but the install's prefix and none of the suite's settings
log=$work/hop.log
cmake -S games/hop -B games/hop/build -DCMAKE_PREFIX_PATH="$work/prefix" >"$log" 2>&1 &&
  cmake --build games/hop/build -j 4 >>"$log" 2>&1 &&
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u GALLIUM_DRIVER ctest --test-dir games/hop/build \
    --output-on-failure -j 3 >>"$log" 2>&1 || { tail -n 60 "$log"; fail "the new game's build and tests"; }
tests=$(ctest --test-dir games/hop/build -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 3 ] || fail "the new game has $tests tests, not its 3"

for bad in Hop 9lives "two words" ""; do
  "$work/prefix/bin/orrery-new" "$bad" >/dev/null 2>&1
  [ $? -eq 2 ] || fail "orrery-new took the name '$bad'"
done
"$work/prefix/bin/orrery-new" games/hop >/dev/null 2>&1 && fail "orrery-new wrote over games/hop"
[ "$(ls games)" = hop ] || fail "a refused name left a folder: $(ls games)"

[ $failures -eq 0 ] && echo "new: all checks passed"
exit $((failures > 0))
