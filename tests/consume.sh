#!/usr/bin/env bash
# A game of one's own (tests/package/) with orrery inside its build, as a game's repository
# has it: add_subdirectory(orrery) or FetchContent pointed at this tree. Its build makes none
# of orrery's tests, examples or benchmarks and needs none of their libraries, nor builds the
# tile maps' part the game does not link (from a fetch, ORRERY_TILEMAP=OFF: not even its
# packages are looked for); orrery's targets are all named orrery-...; the game's own target
# test-replay stands beside them; its ctest runs its own tests alone, plain, sanitized and
# under memcheck, which pass with nothing of the suite's settings; and its install installs
# the game alone. Without valgrind, its memcheck tests fail.
#   tests/consume.sh subdirectory|fetch SOURCE_DIR
set -u
mode=$1
src=$(readlink -f "$2")
# shellcheck source-path=SCRIPTDIR source=scratch.sh
. "$(dirname "$(readlink -f "$0")")/scratch.sh"

args=(-DDRIFT_ORRERY="$mode" -DORRERY_SOURCE="$src")
# From a fetch, the game (which reads no map) leaves the tile maps' part out altogether
[ "$mode" = fetch ] && args+=(-DFETCHCONTENT_SOURCE_DIR_ORRERY="$src" -DORRERY_TILEMAP=OFF)
log=$work/build.log
cmake -S "$src/tests/package" -B "$work/build" -G "Unix Makefiles" "${args[@]}" >"$log" 2>&1 &&
  cmake --build "$work/build" -j 4 >>"$log" 2>&1 || { tail -n 40 "$log"; fail "the game's $mode build"; }

# Only what the game needs was looked for, and built: the tile maps' part only if asked for,
# and its library never, as the game links none
packages="GTest benchmark X11"
[ "$mode" = fetch ] && packages="$packages pugixml zstd"
[ -z "$(find "$work/build" -name 'liborrery-tilemap*')" ] || fail "the tile maps' part was built, though the game links none"
for package in $packages; do
  grep -q "^${package}_DIR:\|^${package}_INCLUDE_DIR:\|^${package}_X11_INCLUDE_PATH:" "$work/build/CMakeCache.txt" &&
    fail "the game's configure looked for $package"
done
# Every target is the game's own or orrery's, by its name
others=$(make -C "$work/build" help 2>/dev/null | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | grep -v '\.' |
  grep -vxE 'all|clean|depend|edit_cache|rebuild_cache|install|install/local|install/strip|list_install_components|test' |
  grep -vxE 'drift|drift-sanitized|driftgame|test-replay|orrery|orrery-.*')
[ -z "$others" ] || fail "targets neither the game's nor named orrery-...: $(echo "$others" | tr '\n' ' ')"

tests=$(ctest --test-dir "$work/build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 6 ] || fail "the game's ctest lists $tests tests, not its own 6"
env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u GALLIUM_DRIVER -u XDG_CONFIG_HOME \
  XDG_CONFIG_HOME="$work/config" ctest --test-dir "$work/build" --output-on-failure -j 4 >"$work/ctest.log" 2>&1 ||
  { tail -n 60 "$work/ctest.log"; fail "the game's tests"; }

cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/drift " ] || fail "the game's install put in: $installed"

# Without valgrind a memcheck test fails, saying so, and never runs the game unchecked
if [ "$mode" = subdirectory ]; then
  cmake "$work/build" -DORRERY_VALGRIND= >"$work/novalgrind.log" 2>&1 || { cat "$work/novalgrind.log"; fail "reconfigure"; }
  ctest --test-dir "$work/build" -R '^drift\.memcheck' --output-on-failure >"$work/novalgrind.log" 2>&1 &&
    fail "the memcheck tests passed without valgrind"
  [ "$(grep -c 'valgrind is not installed' "$work/novalgrind.log")" -ge 2 ] ||
    fail "no memcheck test said valgrind is not installed: $(tail -n 5 "$work/novalgrind.log")"
fi

[ $failures -eq 0 ] && echo "consume $mode: all checks passed"
exit $((failures > 0))
