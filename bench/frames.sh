#!/usr/bin/env bash
# Every frame case once, briefly, so they never rot: each must run, print its one line and
# nothing else (an asset it could not load says so there) and allocate nothing in its
# steady frames
#   bench/frames.sh path/to/orrery-frames
set -euo pipefail
bin=$1
failed=0
for c in emptyframeengine emptyframeraw bunnymarkengine/100 bunnymarkraw/100 batchmarkengine/100 \
  opaquebatchmarkengine/100 textframeengine changingtextengine changingtextraw breakoutframeengine \
  worldengine/1000 worldraw/1000 depthbatchmarkengine/100; do
  line=$("$bin" "$c" 5) || { echo "$c: failed"; failed=1; continue; }
  echo "$line"
  [[ "$line" == "$c frames="* && "$line" != *$'\n'* ]] || { echo "$c: printed more than its line"; failed=1; }
  [[ "$line" == *" allocations_per_frame=0" ]] || { echo "$c: allocates in a steady frame"; failed=1; }
done
exit $failed
