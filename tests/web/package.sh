#!/usr/bin/env bash
# Installs orrery's web build into a temporary prefix, then builds the examples outside
# the tree against it with emscripten, as a game of one's own is built: every example
# must come out as a page, with the index and the text example's preloaded font.
#   tests/web/package.sh SOURCE_DIR WEB_BUILD_DIR
set -u
src=$(readlink -f "$1")
build=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export NODE_PATH=/usr/share/nodejs

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
for f in lib/liborrery.a lib/cmake/orrery/orrery-config.cmake lib/cmake/orrery/web/web.cmake lib/cmake/orrery/web/shell.html; do
  [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done

roots="$work/prefix;/usr/local/web"
emcmake cmake -S "$src/examples" -B "$work/out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$roots" -DCMAKE_FIND_ROOT_PATH="$roots" >"$work/build.log" 2>&1 &&
  cmake --build "$work/out" -j "$(nproc)" >>"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; fail "emscripten build"; }

for page in "$src"/examples/*.cpp; do
  name=example-$(basename "$page" .cpp)
  for f in "$name.html" "$name.js" "$name.wasm"; do [ -f "$work/out/$f" ] || fail "no $f"; done
  grep -q 'window.orrery' "$work/out/$name.html" 2>/dev/null || fail "$name.html is not on orrery's page"
  grep -q "$name.html" "$work/out/index.html" 2>/dev/null || fail "index.html does not link $name.html"
done
[ -s "$work/out/example-text.data" ] || fail "the text example's font was not preloaded"

[ $failures -eq 0 ] && echo "web package: all checks passed"
exit $((failures > 0))
