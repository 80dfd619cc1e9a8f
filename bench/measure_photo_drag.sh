#!/usr/bin/env bash
# A drag step and its repaint over a photo in true colour in the real
# window (bench/photo_drag.cpp), under an Xvfb server of its own of
# 4096 x 3072 pixels: the photo at 1024 pixels at scale 1, then the same
# 1024 logical pixels at scale 2, 2048 device pixels. The photo is a
# Plasma wallpaper unless one is given.
#
#   bench/measure_photo_drag.sh [build directory] [photo]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/perf}
photo=${2:-/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg}

# shellcheck source=bench/xvfb_server.sh
XVFB_SCREEN=4096x3072x24 source "$(dirname "${BASH_SOURCE[0]}")/xvfb_server.sh"

for scale in 1 2; do
  echo "scale=$scale $(QT_SCALE_FACTOR=$scale "$build/bench/ruota_photo_drag" "$photo" --size 1024 --steps 300)"
done
