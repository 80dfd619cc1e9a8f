#!/usr/bin/env bash
# The WebP writer beside libwebp's own animation encoder, WebPAnimEncoder,
# on the same frames of a photo's spin (ruota_webp_peak). Run by hand,
# never by CTest:
#
#   bench/webp_writer.sh build/<dir> PHOTO [SIDE] [FRAMES] [runs]
#
# SIDE is the square canvas (646 by default, a 512-pixel photo's), FRAMES
# the spin's (255). For lossy (quality 90) and lossless frames, each way
# runs `runs` times (3), one after the other, and prints its least and
# middle time, the file's size and the peak resident memory, the frames'
# drawing alone first; then the writer's time as a share of the encoder's,
# the drawing taken off both.
set -euo pipefail
build=$(cd "${1:?usage: $0 build/<dir> PHOTO [SIDE] [FRAMES] [runs]}" && pwd)
photo=${2:?usage: $0 build/<dir> PHOTO [SIDE] [FRAMES] [runs]}
side=${3:-646}
frames=${4:-255}
runs=${5:-3}
peak="$build/bench/ruota_webp_peak"

# Prints "least middle bytes peak" of `runs` runs of one mode, times in s.
measure() {
  local times=() line bytes memory
  for ((n = 0; n < runs; n++)); do
    line=$("$peak" "$photo" "$side" "$frames" "$1" 2>/dev/null)
    times+=("$(sed -n 's/.*frames: \([0-9.]*\) s,.*/\1/p' <<<"$line")")
    bytes=$(sed -n 's/.* \([0-9]*\) bytes,.*/\1/p' <<<"$line")
    memory=$(sed -n 's/.*peak \([0-9]*\) MB.*/\1/p' <<<"$line")
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -g)
  echo "${times[0]} ${times[$((runs / 2))]} $bytes $memory"
}

echo "canvas $side x $side, $frames frames, $runs runs each"
read -r draw_least draw_middle _ draw_peak < <(measure draw)
echo "draw only: least $draw_least s, middle $draw_middle s, peak $draw_peak MB"
for kind in lossy lossless; do
  read -r ours_least ours_middle ours_bytes ours_peak < <(measure "$kind")
  read -r anim_least anim_middle anim_bytes anim_peak < <(measure "anim-$kind")
  echo "$kind, the writer:         least $ours_least s, middle $ours_middle s, $ours_bytes bytes, peak $ours_peak MB"
  echo "$kind, WebPAnimEncoder:    least $anim_least s, middle $anim_middle s, $anim_bytes bytes, peak $anim_peak MB"
  awk -v o="$ours_least" -v a="$anim_least" -v d="$draw_least" -v ob="$ours_bytes" -v ab="$anim_bytes" \
    'BEGIN { printf "%s: the writer takes %.2f x the encoder'"'"'s time (least, drawing off), its file %.3f x the size\n", "'"$kind"'", (o - d) / (a - d), ob / ab }'
done
