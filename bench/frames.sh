#!/usr/bin/env bash
# Every frame case once, briefly, so they never rot: each must run and allocate nothing in
# its steady frames
#   bench/frames.sh path/to/orrery-frames
set -euo pipefail
bin=$1
failed=0
for c in emptyframeengine emptyframeraw bunnymarkengine/100 bunnymarkraw/100 batchmarkengine/100 \
  textframeengine breakoutframeengine; do
  line=$("$bin" "$c" 5) || { echo "$c: failed"; failed=1; continue; }
  echo "$line"
  [[ "$line" == *" allocations_per_frame=0" ]] || { echo "$c: allocates in a steady frame"; failed=1; }
done
exit $failed
