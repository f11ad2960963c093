#!/usr/bin/env bash
# Unzips Breakout's bundle into a folder of its own below the served pages, as a game portal
# takes it, after checking it holds the page's four files and nothing else
#   tests/web/unbundle.sh BUILD_DIR
set -eu
build=$1
zip=$build/examples/example-breakout.zip
want=$'example-breakout.data\nexample-breakout.js\nexample-breakout.wasm\nindex.html'
got=$(unzip -Z1 "$zip" | sort)
[ "$got" = "$want" ] || { echo "FAIL: $zip holds $(tr '\n' ' ' <<<"$got"), not $(tr '\n' ' ' <<<"$want")"; exit 1; }
rm -rf "$build/portal"
mkdir -p "$build/portal/breakout"
unzip -q "$zip" -d "$build/portal/breakout"
echo "unbundle: $zip holds the page's files and nothing else"
