#!/usr/bin/env bash
# Unzips Breakout's bundle into a folder of its own below the served pages, as a game portal
# takes it, after checking it holds the page's four files, nothing else, and no path of the
# machine that built it
#   tests/web/unbundle.sh SOURCE_DIR BUILD_DIR
set -eu
src=$(readlink -f "$1")
build=$(readlink -f "$2")
zip=$build/examples/example-breakout.zip
want=$'example-breakout.data\nexample-breakout.js\nexample-breakout.wasm\nindex.html'
got=$(unzip -Z1 "$zip" | sort)
[ "$got" = "$want" ] || { echo "FAIL: $zip holds $(tr '\n' ' ' <<<"$got"), not $(tr '\n' ' ' <<<"$want")"; exit 1; }
rm -rf "$build/portal"
mkdir -p "$build/portal/breakout"
unzip -q "$zip" -d "$build/portal/breakout"
for path in "$src" "$build"; do
  if grep -l -a -F "$path" "$build"/portal/breakout/*; then
    echo "FAIL: the bundle names $path, a folder of the machine that built it"
    exit 1
  fi
done
echo "unbundle: $zip holds the page's files, nothing else and no path of this machine"
