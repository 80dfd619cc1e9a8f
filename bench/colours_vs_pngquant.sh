#!/usr/bin/env bash
# ruota's colours beside pngquant's, photo by photo. Run by hand, never by
# CTest:
#
#   bench/colours_vs_pngquant.sh build/<dir> PHOTO_DIR [runs]
#
# Needs pngquant, python3-pil and python3-numpy (Debian). Every picture file
# in PHOTO_DIR is first written as a PNG, upright by its EXIF orientation
# (pngquant reads PNG only), and both programs are given that PNG. For each
# it prints:
#   - the PSNR against the photo of ruota's palette frame at rest (a GIF of
#     the frame at --angle 255, where the picture stands upright; a photo's
#     PNG frame is in true colour, its colours the photo's own) turned at the
#     photo's own size (--size of its longer side), without and with
#     --dither, beside pngquant's `--nofs 254` and `254` (its default dither);
#   - the file sizes of those four, ruota's as GIFs, pngquant's as PNGs;
#   - the time, best of `runs`, of ruota's one-frame export as it runs by
#     default (`--export f.png --angle 255`, turned at most 1024 pixels on
#     its longer side), and of the same at the photo's own size, beside
#     pngquant's `254` and `--nofs 254` as they run by default (on all the
#     cores they want).
# The PSNR is taken over the picture inside the frame, in red, green and
# blue: the frame's opaque pixels give the picture's place, and the offsets
# one pixel either way around it are tried, the best kept.
set -euo pipefail
build=$(cd "${1:?usage: $0 build/<dir> PHOTO_DIR [runs]}" && pwd)
photos=$(cd "${2:?usage: $0 build/<dir> PHOTO_DIR [runs]}" && pwd)
runs=${3:-3}
ruota="$build/app/ruota"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Best wall-clock time of `runs` runs of a command, in ms.
best_ms() {
  local best="" start end ms
  for ((n = 0; n < runs; n++)); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}

size_kb() { echo $(($(stat -c %s "$1") / 1024)); }

# The photo as a PNG, upright, RGB; prints its longer side.
as_png() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
from PIL import Image, ImageOps
image = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert("RGB")
image.save(sys.argv[2], compress_level=1)
print(max(image.size))
PY
}

# PSNR of each turned frame's picture against the photo (see above).
psnr() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
import numpy as np
from PIL import Image
photo = np.asarray(Image.open(sys.argv[1]).convert("RGB"), dtype=np.float64)
h, w, _ = photo.shape
def psnr(a):
    mse = np.mean((a - photo) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)
out = []
for name in sys.argv[2:]:
    image = Image.open(name)
    if image.size == (w, h):
        out.append("%.2f" % psnr(np.asarray(image.convert("RGB"), dtype=np.float64)))
        continue
    rgba = np.asarray(image.convert("RGBA"))
    ys, xs = np.nonzero(rgba[:, :, 3] >= 128)
    rgb = rgba[:, :, :3].astype(np.float64)
    best = None
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            top, left = ys.min() + dy, xs.min() + dx
            if top < 0 or left < 0 or top + h > rgb.shape[0] or left + w > rgb.shape[1]:
                continue
            value = psnr(rgb[top:top + h, left:left + w])
            best = value if best is None else max(best, value)
    out.append("%.2f" % best)
print(" ".join(out))
PY
}

printf '%-34s %5s | %7s %7s %7s %7s | %6s %6s %6s %6s | %6s %6s %6s %6s\n' photo side \
  "ours" "pq-nofs" "ours-d" "pq-fs" "KiB" "KiB" "KiB" "KiB" "ms" "ms-own" "ms-pq" "ms-pqn"
for photo in "$photos"/*; do
  [[ -f $photo ]] || continue
  case "${photo,,}" in *.jpg | *.jpeg | *.png | *.webp | *.bmp | *.tif | *.tiff) ;; *) continue ;; esac
  name=$(basename "$photo")
  side=$(as_png "$photo" photo.png)
  "$ruota" --export ours.gif --angle 255 --size "$side" photo.png 2> /dev/null
  "$ruota" --export dithered.gif --angle 255 --size "$side" --dither photo.png 2> /dev/null
  pngquant --force --nofs --output pq-nofs.png 254 photo.png
  pngquant --force --output pq-fs.png 254 photo.png
  read -r ours pqnofs dithered pqfs <<< "$(psnr photo.png ours.gif pq-nofs.png dithered.gif pq-fs.png)"
  ms=$(best_ms "$ruota" --export t.png --angle 255 photo.png)
  ms_own=$(best_ms "$ruota" --export t.png --angle 255 --size "$side" photo.png)
  ms_pq=$(best_ms pngquant --force --output t.png 254 photo.png)
  ms_pqn=$(best_ms pngquant --force --nofs --output t.png 254 photo.png)
  printf '%-34s %5s | %7s %7s %7s %7s | %6s %6s %6s %6s | %6s %6s %6s %6s\n' "${name:0:34}" "$side" \
    "$ours" "$pqnofs" "$dithered" "$pqfs" \
    "$(size_kb ours.gif)" "$(size_kb pq-nofs.png)" "$(size_kb dithered.gif)" "$(size_kb pq-fs.png)" \
    "$ms" "$ms_own" "$ms_pq" "$ms_pqn"
done
