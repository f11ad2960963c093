#!/usr/bin/env bash
# Installs orrery from a build into a temporary prefix, then builds an example outside
# the tree against the installed package, once with CMake and once with pkg-config,
# and runs both (in a window when DISPLAY is set, headless otherwise). Then a small game of
# its own (tests/package/) is built as a game's repository builds it: in a window, under
# memcheck (orrery_memcheck) and sanitized (orrery_sanitize), clean with no suppression of its
# own. From a web build (emscripten's), the examples are built with emscripten instead, as a
# game of one's own is, and each must come out as a page on orrery's shell, with an index and
# the files the text and sprites examples read preloaded; the game is a page too, whose cases
# the installed harness runs, installed with npm as a game's repository installs it.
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
  include/orrery/scenes/node2d lib/liborrery.a lib/cmake/orrery/orrery-config.cmake lib/pkgconfig/orrery.pc \
  lib/cmake/orrery/web/web.cmake lib/cmake/orrery/web/shell.html include/orrery/options include/orrery/replay \
  include/orrery/compare lib/cmake/orrery/sanitize.cmake lib/cmake/orrery/sanitize/keepdrivers.cpp \
  lib/cmake/orrery/sanitize/memcheck.supp share/orrery/web/harness.js share/orrery/web/package.json \
  share/orrery/web/png.js share/orrery/web/serve.js; do
  [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done

# A web build: raylib for the web from scripts/setup beside the installed package
if grep -q '^CMAKE_TOOLCHAIN_FILE.*Emscripten' "$build/CMakeCache.txt"; then
  # The launcher's page is installed whole, or it could not run
  for f in bin/orrery-test.html bin/orrery-test.js bin/orrery-test.wasm lib/cmake/orrery/web/window.js \
    lib/cmake/orrery/web/plain.cmake lib/cmake/orrery/web/toolchain.cmake; do
    [ -f "$work/prefix/$f" ] || fail "not installed: $f"
  done
  export NODE_PATH=/usr/share/nodejs
  roots="$work/prefix;${ORRERY_PREFIX:-/usr/local}/web"
  emcmake cmake -S "$src/examples" -B "$work/web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$roots" -DCMAKE_FIND_ROOT_PATH="$roots" >"$work/web.log" 2>&1 &&
    cmake --build "$work/web" -j "$(nproc)" >>"$work/web.log" 2>&1 || { tail -n 30 "$work/web.log"; fail "emscripten build"; }
  for example in "$src"/examples/*.cpp; do
    name=example-$(basename "$example" .cpp)
    for f in "$name.html" "$name.js" "$name.wasm"; do [ -f "$work/web/$f" ] || fail "no $f"; done
    grep -q 'window.orrery' "$work/web/$name.html" 2>/dev/null || fail "$name.html is not on orrery's page"
    grep -q "$name.html" "$work/web/index.html" 2>/dev/null || fail "index.html does not link $name.html"
  done
  [ -s "$work/web/example-text.data" ] || fail "the text example's font was not preloaded"
  [ -s "$work/web/example-sprites.data" ] || fail "the sprites example's sheet was not preloaded"

  # Without raylib's prefix among the roots, one line says what to set
  emcmake cmake -S "$src/tests/package" -B "$work/unrooted" -DCMAKE_PREFIX_PATH="$roots" \
    -DCMAKE_FIND_ROOT_PATH="$work/prefix" >"$work/unrooted.log" 2>&1 && fail "configured with raylib's prefix missing"
  { grep -q "orrery: no raylib for the web below CMAKE_FIND_ROOT_PATH" "$work/unrooted.log" &&
    grep -q -- "-DCMAKE_TOOLCHAIN_FILE=$work/prefix/lib/cmake/orrery/web/toolchain.cmake" "$work/unrooted.log"; } ||
    { tail -n 20 "$work/unrooted.log"; fail "no line saying what to set without raylib's prefix"; }
  # The game as the guide builds it: the installed toolchain alone, no emcmake nor paths nor NODE_PATH
  env -u NODE_PATH cmake -S "$src/tests/package" -B "$work/drift-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$work/prefix/lib/cmake/orrery/web/toolchain.cmake" >"$work/drift-web.log" 2>&1 &&
    env -u NODE_PATH cmake --build "$work/drift-web" >>"$work/drift-web.log" 2>&1 || { tail -n 30 "$work/drift-web.log"; fail "the game's page"; }
  # npm's cache has puppeteer-core from scripts/setup: no download of it when nothing changed
  (cd "$work/drift-web" && npm install --save-dev --install-links --prefer-offline --no-audit --no-fund \
    "$work/prefix/share/orrery/web" >npm.log 2>&1 && npx orrery-webtest "$src/tests/package/cases.json") ||
    { tail -n 20 "$work/drift-web/npm.log"; fail "the game's page cases, through the installed harness"; }
  [ $failures -eq 0 ] && echo "package: all checks passed"
  exit $((failures > 0))
fi

# The frame comparer, installed beside the launcher
[ -x "$work/prefix/bin/orrery-compare" ] || fail "not installed: bin/orrery-compare"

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

# The game's own tests, as its repository runs them: the sanitizers' and the suite's settings
# left out, so nothing but what the package gives makes them pass
if [ -n "${DISPLAY:-}" ]; then
  for kind in plain sanitized; do
    flags=()
    [ $kind = plain ] || flags=(-DDRIFT_SANITIZE=ON)
    log=$work/drift-$kind.log
    cmake -S "$src/tests/package" -B "$work/drift-$kind" -DCMAKE_PREFIX_PATH="$work/prefix" "${flags[@]}" >"$log" 2>&1 &&
      cmake --build "$work/drift-$kind" >>"$log" 2>&1 &&
      env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u GALLIUM_DRIVER \
        ctest --test-dir "$work/drift-$kind" --output-on-failure >>"$log" 2>&1 ||
      { tail -n 40 "$log"; fail "the game's $kind build and its tests"; }
  done
fi

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
