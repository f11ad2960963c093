#!/usr/bin/env bash
# Makes delve.ttf, the font of Delve's text: DejaVu Sans cut down to what the store's fonts
# hold (printable ASCII, Latin-1, the arrows of the input names), so the page preloads a few
# kilobytes where the whole font is three quarters of a megabyte. DejaVu's licence, kept in
# the font's names, allows the cut. Needs Debian's fonts-dejavu-core and python3-fonttools.
#   examples/delve/assets/makefont.sh [FOLDER]   (default: the folder of this script)
set -euo pipefail
folder=${1:-$(dirname "$0")}
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  --unicodes=U+0020-007E,U+00A0-00FF,U+2190-2193 --name-IDs='*' --no-hinting --desubroutinize \
  --layout-features='' --output-file="$folder/delve.ttf"
