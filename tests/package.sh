#!/usr/bin/env bash
# Installs orrery from a build into a temporary prefix, then builds an example outside
# the tree against the installed package, once with CMake and once with pkg-config,
# and runs both (in a window when DISPLAY is set, headless otherwise); pkg-config's plain
# --libs link a program using every header. Then a small game of its own (tests/package/) is
# built as a game's repository builds it, with CMake and with pkg-config: in a window, under
# memcheck (orrery_memcheck) and sanitized (orrery_sanitize), clean with no suppression of its
# own, linking none of the tile maps' libraries. From a web build (emscripten's), the examples are built with emscripten instead, as a
# game of one's own is, and each must come out as a page on orrery's shell, with an index and
# the files the text and sprites examples read preloaded; the game is a page too, whose cases
# the installed harness runs, installed with npm as a game's repository installs it.
#   tests/package.sh SOURCE_DIR BUILD_DIR
set -u
src=$(readlink -f "$1")
# shellcheck source-path=SCRIPTDIR source=install.sh
. "$(dirname "$(readlink -f "$0")")/install.sh" "$2"
for f in include/crier/term include/orrery/program include/orrery/scenes/scene include/orrery/scenes/nodes \
  include/orrery/scenes/node2d lib/liborrery.a lib/cmake/orrery/orrery-config.cmake lib/pkgconfig/orrery.pc \
  lib/cmake/orrery/web/web.cmake lib/cmake/orrery/web/shell.html include/orrery/options include/orrery/replay \
  include/orrery/compare lib/cmake/orrery/sanitize.cmake lib/cmake/orrery/sanitize/keepdrivers.cpp \
  lib/cmake/orrery/sanitize/memcheck.supp share/orrery/web/harness.js share/orrery/web/package.json \
  share/orrery/web/png.js share/orrery/web/serve.js lib/liborrery-tilemap.a lib/pkgconfig/orrery-tilemap.pc \
  lib/cmake/orrery/orrery-tilemap-targets.cmake lib/cmake/orrery/components/tilemap.cmake bin/orrery-xvfb; do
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
  # --no-save: no path of this machine's install goes into a package.json the game would commit
  (cd "$work/drift-web" && npm install --no-save --install-links --prefer-offline --no-audit --no-fund \
    "$work/prefix/share/orrery/web" >npm.log 2>&1 && npx orrery-webtest "$src/tests/package/cases.json") ||
    { tail -n 20 "$work/drift-web/npm.log"; fail "the game's page cases, through the installed harness"; }
  ! grep -qs "$work" "$work/drift-web/package.json" || fail "npm wrote the install's path into package.json"

  # A new game's page, built with the guide's web step, passing its own case (ctest in the web build)
  (cd "$work" && "$work/prefix/bin/orrery-new" hop >/dev/null &&
    emcmake cmake -S hop -B hop/web -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$roots" \
      -DCMAKE_FIND_ROOT_PATH="$roots" >hop.log 2>&1 && cmake --build hop/web >>hop.log 2>&1 &&
    cd hop && npm install --no-save --install-links --prefer-offline --no-audit --no-fund \
      "$work/prefix/share/orrery/web" >>../hop.log 2>&1 && ctest --test-dir web --output-on-failure >>../hop.log 2>&1) ||
    { tail -n 30 "$work/hop.log"; fail "the new game's page and its case"; }
  [ $failures -eq 0 ] && echo "package: all checks passed"
  exit $((failures > 0))
fi

# The frame comparer, installed beside the launcher
[ -x "$work/prefix/bin/orrery-compare" ] || fail "not installed: bin/orrery-compare"

# CMake: the examples folder is a project of its own when built alone
cmake -S "$src/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "CMake build"; }

# pkg-config, with plain --libs: the engine alone, and a program using every header with the
# tile maps' part, which brings their libraries
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:${PKG_CONFIG_PATH:-}"
# shellcheck disable=SC2046
g++ -std=c++17 "$src/examples/ticks.cpp" -o "$work/ticks" $(pkg-config --cflags --libs orrery) 2>"$work/pc.log" ||
  { cat "$work/pc.log"; fail "pkg-config build"; }
(cd "$work/prefix/include" && find orrery crier -type f | sort | sed 's/.*/#include <&>/') >"$work/every.cpp"
echo 'void every() { orrery::tilemap map; map.load("none.tmx"); }' >>"$work/every.cpp"
sed 's/^int main(/void every();\nint main(/' "$src/examples/tilemap.cpp" >"$work/tilemap.cpp"
# shellcheck disable=SC2046
g++ -std=c++17 "$work/tilemap.cpp" "$work/every.cpp" -o "$work/tilemap" $(pkg-config --cflags --libs orrery-tilemap) \
  -I "$src/examples" 2>"$work/pc.log" || { tail -n 20 "$work/pc.log"; fail "pkg-config build of every header with orrery-tilemap"; }
pkg-config --libs orrery | grep -qE 'pugixml|-lz|zstd' && fail "pkg-config's orrery links the tile maps' libraries"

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
# left out, so nothing but what the package gives makes them pass. The game links no library of
# the tile maps'
if [ -n "${DISPLAY:-}" ]; then
  log=$work/drift.log
  cmake -S "$src/tests/package" -B "$work/drift" -DCMAKE_PREFIX_PATH="$work/prefix" >"$log" 2>&1 &&
    cmake --build "$work/drift" >>"$log" 2>&1 &&
    env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u GALLIUM_DRIVER \
      ctest --test-dir "$work/drift" --output-on-failure >>"$log" 2>&1 ||
    { tail -n 40 "$log"; fail "the game's build and its tests"; }
  readelf -d "$work/drift/drift" | grep -E 'NEEDED.*(pugixml|libz|zstd)' && fail "the game links a tile maps' library"

  # The same game built with pkg-config alone: under memcheck, and sanitized with the keeper
  # pkg-config names
  # shellcheck disable=SC2046
  g++ -std=c++17 -g "$src/tests/package/drift.cpp" "$src/tests/package/square.cpp" -o "$work/drift-pc" \
    $(pkg-config --cflags --libs orrery) 2>"$work/pc.log" || { cat "$work/pc.log"; fail "pkg-config build of the game"; }
  swrast=$(find /usr/lib/*/dri /usr/lib/dri -name swrast_dri.so 2>/dev/null | head -n 1)
  # shellcheck disable=SC2046
  g++ -std=c++17 -g -fsanitize=address,undefined -fno-sanitize-recover=all -DORRERY_MESA_SWRAST="\"$swrast\"" "$src/tests/package/drift.cpp" \
    "$src/tests/package/square.cpp" "$(pkg-config --variable=sanitizedir orrery)/keepdrivers.cpp" -o "$work/drift-pcsan" \
    $(pkg-config --cflags --libs orrery) -ldl 2>"$work/pc.log" || { cat "$work/pc.log"; fail "pkg-config sanitized build"; }
  mkdir -p "$work/pcassets" && cp -r "$src/tests/package/assets" "$work/pcassets/" && cp "$work/drift-pc" "$work/drift-pcsan" "$work/pcassets/"
  memcheck=(valgrind --error-exitcode=9 --keep-debuginfo=yes --num-callers=30 --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite
    "--suppressions=$(pkg-config --variable=sanitizedir orrery)/memcheck.supp")
  (cd "$work" && env GALLIUM_DRIVER=softpipe timeout 300 "${memcheck[@]}" "$work/pcassets/drift-pc" --frames 10 >pcmem.log 2>&1) ||
    { tail -n 30 "$work/pcmem.log"; fail "the pkg-config game under memcheck"; }
  (cd "$work" && env -u ASAN_OPTIONS -u LSAN_OPTIONS timeout 300 "$work/pcassets/drift-pcsan" --frames 10 >pcsan.log 2>&1) ||
    { tail -n 30 "$work/pcsan.log"; fail "the pkg-config game sanitized"; }
fi

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
