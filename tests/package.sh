#!/usr/bin/env bash
# Installs orrery from a build into a temporary prefix, then builds an example outside
# the tree against the installed package, once with CMake and once with pkg-config,
# and runs both (in a window when DISPLAY is set, headless otherwise).
#   tests/package.sh SOURCE_DIR BUILD_DIR
set -u
src=$(readlink -f "$1")
build=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
for f in include/crier/term include/orrery/program include/orrery/scenes/scene include/orrery/scenes/nodes \
  include/orrery/scenes/node2d lib/liborrery.a lib/cmake/orrery/orrery-config.cmake lib/pkgconfig/orrery.pc; do
  [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done

# CMake: the examples folder is a project of its own when built alone
cmake -S "$src/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "CMake build"; }

# pkg-config
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:${PKG_CONFIG_PATH:-}"
# shellcheck disable=SC2046
g++ -std=c++17 "$src/examples/ticks.cpp" -o "$work/ticks" $(pkg-config --cflags --libs orrery) 2>"$work/pc.log" ||
  { cat "$work/pc.log"; fail "pkg-config build"; }

for program in "$work/cmake/example-shapes" "$work/ticks"; do
  [ -x "$program" ] || continue
  timeout 60 "$program" --frames 3 --screenshot "$work/shot.png" >/dev/null 2>&1 </dev/null
  rc=$?
  [ $rc -ne 124 ] || fail "$(basename "$program"): 3 frames did not end within 60 s"
  [ $rc -eq 0 ] || [ $rc -eq 124 ] || fail "$(basename "$program") exited $rc"
  if [ -n "${DISPLAY:-}" ]; then [ -f "$work/shot.png" ] || fail "$(basename "$program") made no screenshot"; fi
  rm -f "$work/shot.png"
done

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
