#!/usr/bin/env bash
# A photo's spin as an animated WebP beside the same spin as a GIF, photo by
# photo, from the same frames. Run by hand, never by CTest:
#
#   bench/webp_vs_gif.sh build/<dir> PHOTO_DIR [runs] [SIZE]
#
# PHOTO_DIR as for bench/colours_vs_pngquant.sh. Each photo is turned at
# SIZE pixels on its longer side (512 by default), all 255 frames of
# `--spin`, once into a .gif and once into a .webp (quality 90, the
# default), one after the other, `runs` times each (3); for each it prints
# the least and middle wall-clock time of the whole program, the file's
# size, and the PSNR of the middle frame (the 128th, at angle index 128)
# against the true-colour frame of that angle (`--export x.png --angle
# 128`), over every pixel of the canvas in red, green, blue and alpha,
# premultiplied (a fully transparent pixel is 0, whatever colour a file
# keeps under it). Then the WebP's size, time (least against least) and
# PSNR against the GIF's, and for all photos together the sizes' sum. The
# goal: at most half the size at no worse a PSNR in at most 8 x the time.
# Needs python3-pil and python3-numpy (Debian).
set -euo pipefail
usage="usage: $0 build/<dir> PHOTO_DIR [runs] [SIZE]"
build=$(cd "${1:?$usage}" && pwd)
photos=$(cd "${2:?$usage}" && pwd)
runs=${3:-3}
size=${4:-512}
ruota="$build/app/ruota"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# "least middle" wall-clock seconds of `runs` runs of a command.
times() {
  local all=() start end
  for ((n = 0; n < runs; n++)); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    all+=("$(((end - start) / 1000000))")
  done
  mapfile -t all < <(printf '%s\n' "${all[@]}" | sort -n)
  awk -v l="${all[0]}" -v m="${all[$((runs / 2))]}" 'BEGIN { printf "%.2f %.2f\n", l / 1000, m / 1000 }'
}

# PSNR of the 128th frame of each animation against the PNG frame.
psnr() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
import numpy as np
from PIL import Image

def premultiplied(image):
    rgba = np.asarray(image.convert("RGBA"), dtype=np.float64)
    alpha = rgba[:, :, 3:4] / 255.0
    return np.concatenate([np.round(rgba[:, :, :3] * alpha), rgba[:, :, 3:4]], axis=2)

truth = premultiplied(Image.open(sys.argv[1]))
out = []
for name in sys.argv[2:]:
    animation = Image.open(name)
    animation.seek(127)
    frame = premultiplied(animation)
    mse = np.mean((frame - truth) ** 2)
    out.append("%.2f" % (99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)))
print(" ".join(out))
PY
}

echo "spin of 255 frames at --size $size, $runs runs each; times of the whole program, least and middle"
printf '%-18s %9s %9s %7s %7s %7s | %9s %9s %7s %7s %7s | %6s %6s %6s\n' photo "GIF kB" "" least middle PSNR \
  "WebP kB" "" least middle PSNR size time dB
gif_all=0
webp_all=0
shopt -s nullglob
for photo in "$photos"/*; do
  [[ -f $photo ]] || continue
  name=$(basename "${photo%.*}")
  read -r gif_least gif_middle < <(times "$ruota" --export spin.gif --spin --size "$size" "$photo")
  read -r webp_least webp_middle < <(times "$ruota" --export spin.webp --spin --size "$size" "$photo")
  "$ruota" --export middle.png --angle 128 --size "$size" "$photo" 2> /dev/null
  read -r gif_db webp_db < <(psnr middle.png spin.gif spin.webp)
  gif_bytes=$(stat -c %s spin.gif)
  webp_bytes=$(stat -c %s spin.webp)
  gif_all=$((gif_all + gif_bytes))
  webp_all=$((webp_all + webp_bytes))
  awk -v n="$name" -v gb="$gif_bytes" -v gl="$gif_least" -v gm="$gif_middle" -v gd="$gif_db" \
    -v wb="$webp_bytes" -v wl="$webp_least" -v wm="$webp_middle" -v wd="$webp_db" 'BEGIN {
      printf "%-18s %9d %9s %7.2f %7.2f %7.2f | %9d %9s %7.2f %7.2f %7.2f | %6.3f %6.2f %+6.2f\n",
        n, gb / 1000, "", gl, gm, gd, wb / 1000, "", wl, wm, wd, wb / gb, wl / gl, wd - gd }'
done
awk -v g="$gif_all" -v w="$webp_all" \
  'BEGIN { printf "all photos: GIF %.1f MB, WebP %.1f MB, WebP/GIF %.3f\n", g / 1e6, w / 1e6, w / g }'
