#!/usr/bin/env bash
# Unzips each game's bundle into a folder of its own below the served pages, as a game portal
# takes it, after checking it holds the page's four files, nothing else, and no path of the
# machine that built it
#   tests/web/unbundle.sh SOURCE_DIR BUILD_DIR
set -eu
src=$(readlink -f "$1")
build=$(readlink -f "$2")
rm -rf "$build/portal"
for game in breakout delve; do
  zip=$build/examples/example-$game.zip
  want="example-$game.data"$'\n'"example-$game.js"$'\n'"example-$game.wasm"$'\n'"index.html"
  got=$(unzip -Z1 "$zip" | sort)
  [ "$got" = "$want" ] || { echo "FAIL: $zip holds $(tr '\n' ' ' <<<"$got"), not $(tr '\n' ' ' <<<"$want")"; exit 1; }
  mkdir -p "$build/portal/$game"
  unzip -q "$zip" -d "$build/portal/$game"
  for path in "$src" "$build"; do
    if grep -l -a -F "$path" "$build/portal/$game"/*; then
      echo "FAIL: $game's bundle names $path, a folder of the machine that built it"
      exit 1
    fi
  done
  echo "unbundle: $zip holds the page's files, nothing else and no path of this machine"
done
