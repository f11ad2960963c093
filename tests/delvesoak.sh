#!/usr/bin/env bash
# Delve's soak for a minute, or as many seconds as asked, on an Xvfb server of its own: the
# suite's test-delvesoak runs five seconds, which scripts/test can afford
#   tests/delvesoak.sh [BUILD_DIR [SECONDS]]
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(readlink -f "${1:-$here/../build}")
DELVESOAK=${2:-60} exec "$here/../scripts/xvfb" --new "$build/tests/test-delvesoak"
