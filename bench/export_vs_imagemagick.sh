#!/usr/bin/env bash
# The 306-frame sweep exported by ruota next to the same turn made by
# ImageMagick (Debian's convert-im6.q16: -distort SRT, point filter, -loop 0)
# and next to Pillow re-encoding ruota's own frames with optimize=True, all
# on one core; then the same for the spin, one whole turn of 255 frames (and
# ruota's spin at --step 5, 51 frames). Run by hand, never by CTest:
#
#   [RUOTA_BENCH_CORE=N] bench/export_vs_imagemagick.sh build/<dir> [runs]
#
# Needs imagemagick and python3-pil (Debian), taskset and awk. Prints the time (best of `runs`) and the
# file size of each, for a 150 x 150 source on a 200 x 200 canvas and for
# the shipped pair; then for a picture of one's own of 1024 x 768 pixels,
# turned at its own size: ruota's sweep on one core and on all of them
# (with its peak memory), Pillow's re-encoding of the same frames, and
# ImageMagick making one frame of the same turn, against ruota's time per
# frame.
#
# Pillow is given ruota's frames as they are stored, palette indices and
# one palette for all (its GIF reader keeps a frame in P mode while the
# palette stays the same), so that it encodes exactly the same pictures;
# frames converted to RGBA first it would quantize again, losing colours.
# The two files are checked to show the same frames.
set -euo pipefail
build=$(cd "${1:?usage: $0 build/<dir> [runs]}" && pwd)
runs=${2:-3}
ruota="$build/app/ruota"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
one_core=(taskset -c "${RUOTA_BENCH_CORE:-0}")  # the core for the one-core runs

# The pictures: a 150 x 150 source and a 200 x 200 canvas sharing a palette,
# indices 0 and 1 the source's background.
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageDraw
palette = [255, 255, 255, 240, 240, 240]
for n in range(2, 256):
    palette += [(n * 37) % 256, (n * 91) % 256, (n * 53) % 256]
source = Image.new("P", (150, 150), 0)
draw = ImageDraw.Draw(source)
for n in range(2, 60):
    draw.ellipse((n, n * 2 % 100, n + 60, n * 2 % 100 + 40), fill=n)
draw.rectangle((0, 0, 20, 20), fill=200)
source.putpalette(palette)
source.save("source.gif", optimize=False)
canvas = Image.new("P", (200, 200), 0)
canvas.putpalette(palette)
canvas.save("canvas.gif", optimize=False)
# For ImageMagick: the source mirrored through its anti-diagonal, as the
# turn mirrors it, with its background transparent.
rgba = source.convert("RGBA")
pixels = rgba.load()
for y in range(150):
    for x in range(150):
        if source.getpixel((x, y)) in (0, 1):
            pixels[x, y] = (0, 0, 0, 0)
rgba.transpose(Image.Transpose.TRANSVERSE).save("source-im.png")
PY

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }

best() {  # best wall time of $runs runs of the command, in seconds
  local best_time=""
  for _ in $(seq "$runs"); do
    local start end elapsed
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    elapsed=$(calc "$end - $start")
    if [ -z "$best_time" ] || awk "BEGIN { exit !($elapsed < $best_time) }"; then best_time=$elapsed; fi
  done
  printf '%.3f' "$best_time"
}

size() { stat -c %s "$1"; }

# The positions of the sweep: 1, 6, ..., 251, then 255, 254, ..., 1.
positions=$( (seq 1 5 251; seq 255 -1 1) | tr '\n' ' ')

imagemagick_turn() {  # canvas, source (RGBA), out
  local args=(-limit thread 1 -delay 2 -loop 0)
  local last centre
  last=$(/usr/bin/python3 -c "from PIL import Image; print(Image.open('$2').size[0] - 1)")
  centre=$(calc "$last / 1.5")
  local half viewport
  half=$(calc "$last / 2")
  viewport=$(identify-im6.q16 -format %wx%h "$1")
  for p in $positions; do
    local degrees
    degrees=$(calc "-360 * $p / 255")
    args+=("(" "$1" "(" "$2" -virtual-pixel transparent -filter point
           -define "distort:viewport=$viewport+0+0"
           -distort SRT "$half,$half 1 $degrees $centre,$centre" ")"
           -composite ")")
  done
  convert-im6.q16 "${args[@]}" "$3"
}

pillow_optimised() {  # in, out, disposal: ruota's frames as stored, saved again with optimize=True
  /usr/bin/python3 - "$1" "$2" "${3:-1}" <<'PY'
import sys
from PIL import Image, ImageSequence, GifImagePlugin
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY
frames = (f.copy() for f in ImageSequence.Iterator(Image.open(sys.argv[1])))
first = next(frames)
first.save(sys.argv[2], save_all=True, append_images=frames, optimize=True, duration=20, loop=0,
           disposal=int(sys.argv[3]))
PY
}

same_frames() {  # a, b: every 15th frame of both shows the same
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
from PIL import Image, ImageChops, ImageSequence
a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])
assert a.n_frames == b.n_frames, (a.n_frames, b.n_frames)
for n, (fa, fb) in enumerate(zip(ImageSequence.Iterator(a), ImageSequence.Iterator(b))):
    if n % 15:
        continue
    # Fully transparent pixels are one colour, whatever their RGB.
    ra, rb = (Image.composite(f, Image.new("RGBA", f.size), f.getchannel("A")) for f in (fa.convert("RGBA"), fb.convert("RGBA")))
    assert ImageChops.difference(ra, rb).getbbox() is None, "frame %d differs" % n
print("same frames")
PY
}

peak() {  # the peak resident memory, in MiB, of the command run once
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print("%.0f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))
PY
}

report() {  # label, seconds, file
  printf '%-44s %9s s %10s bytes\n' "$1" "$2" "$(size "$3")"
}

echo "150 x 150 source on a 200 x 200 canvas, 306 frames, one core, best of $runs:"
t=$(best "${one_core[@]}" "$ruota" --export ruota.gif --sweep --canvas canvas.gif --as-stored source.gif)
report "ruota --export --sweep" "$t" ruota.gif
t=$(best "${one_core[@]}" "$ruota" --export mine.gif --sweep "$work/source-im.png")
report "ruota --export --sweep (converted, made canvas)" "$t" mine.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f calc imagemagick_turn); positions='$positions'; imagemagick_turn canvas.gif source-im.png im.gif")
report "convert-im6.q16 -distort SRT" "$t" im.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised ruota.gif pillow.gif 1")
report "Pillow optimize=True, ruota's frames" "$t" pillow.gif
same_frames ruota.gif pillow.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised mine.gif mine-pillow.gif 2")
report "Pillow optimize=True, the converted frames" "$t" mine-pillow.gif
same_frames mine.gif mine-pillow.gif

echo
echo "The shipped pair (rotate1.Gif on rotate2.gif):"
t=$(best "${one_core[@]}" "$ruota" --export shipped.gif --sweep)
report "ruota --export --sweep" "$t" shipped.gif
/usr/bin/python3 - "$build/app/rotate1.Gif" <<'PY'
import sys
from PIL import Image
source = Image.open(sys.argv[1])
rgba = source.convert("RGBA")
pixels = rgba.load()
for y in range(source.size[1]):
    for x in range(source.size[0]):
        if source.getpixel((x, y)) in (0, 1):
            pixels[x, y] = (0, 0, 0, 0)
rgba.transpose(Image.Transpose.TRANSVERSE).save("shipped-im.png")
PY
t=$(best "${one_core[@]}" bash -c "$(declare -f calc imagemagick_turn); positions='$positions'; imagemagick_turn '$build/app/rotate2.gif' shipped-im.png shipped-im.gif")
report "convert-im6.q16 -distort SRT" "$t" shipped-im.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised shipped.gif shipped-pillow.gif 1")
report "Pillow optimize=True, ruota's frames" "$t" shipped-pillow.gif
same_frames shipped.gif shipped-pillow.gif

# The spin, 1, 2, ..., 255, beside the sweep above, for both cases.
positions=$(seq 1 255 | tr '\n' ' ')
echo
echo "The spin, 150 x 150 source on a 200 x 200 canvas, 255 frames (51 at --step 5):"
t=$(best "${one_core[@]}" "$ruota" --export spin.gif --spin --canvas canvas.gif --as-stored source.gif)
report "ruota --export --spin" "$t" spin.gif
t=$(best "${one_core[@]}" "$ruota" --export spin5.gif --spin --step 5 --canvas canvas.gif --as-stored source.gif)
report "ruota --export --spin --step 5" "$t" spin5.gif
t=$(best "${one_core[@]}" "$ruota" --export mine-spin.gif --spin "$work/source-im.png")
report "ruota --export --spin (converted, made canvas)" "$t" mine-spin.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f calc imagemagick_turn); positions='$positions'; imagemagick_turn canvas.gif source-im.png im-spin.gif")
report "convert-im6.q16 -distort SRT" "$t" im-spin.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised spin.gif pillow-spin.gif")
report "Pillow optimize=True, ruota's frames" "$t" pillow-spin.gif

echo
echo "The spin of the shipped pair:"
t=$(best "${one_core[@]}" "$ruota" --export shipped-spin.gif --spin)
report "ruota --export --spin" "$t" shipped-spin.gif
t=$(best "${one_core[@]}" "$ruota" --export shipped-spin5.gif --spin --step 5)
report "ruota --export --spin --step 5" "$t" shipped-spin5.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f calc imagemagick_turn); positions='$positions'; imagemagick_turn '$build/app/rotate2.gif' shipped-im.png shipped-im-spin.gif")
report "convert-im6.q16 -distort SRT" "$t" shipped-im-spin.gif
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised shipped-spin.gif shipped-pillow-spin.gif")
report "Pillow optimize=True, ruota's frames" "$t" shipped-pillow-spin.gif

echo
echo "A picture of one's own of 1024 x 768 pixels, turned at its own size:"
# A sky in many shades, a sun, hills, a house: fewer than 254 colours, so
# that every colour is kept and the frames are exact.
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageDraw
width, height = 1024, 768
picture = Image.new("RGB", (width, height))
pixels = picture.load()
for y in range(height):
    for x in range(width):
        pixels[x, y] = (60 + y * 120 // height, 120 + y * 100 // height, 230 - y * 60 // height)
draw = ImageDraw.Draw(picture)
draw.ellipse((700, 80, 900, 280), fill=(250, 210, 40))
for n in range(12):
    draw.ellipse((-200 + n * 110, 480 + (n * 37) % 90, 300 + n * 110, 1000), fill=(40 + n * 9, 120 + n * 6, 50 + n * 4))
draw.rectangle((200, 380, 420, 560), fill=(200, 60, 50))
draw.polygon([(180, 380), (310, 280), (440, 380)], fill=(120, 40, 30))
picture.save("large.png")
PY
t1=$(best "${one_core[@]}" "$ruota" --export large.gif --sweep large.png)
report "ruota --export --sweep, one core" "$t1" large.gif
ta=$(best "$ruota" --export large-all.gif --sweep large.png)
report "ruota --export --sweep, all cores" "$ta" large-all.gif
cmp large.gif large-all.gif
echo "peak memory: $(peak "${one_core[@]}" "$ruota" --export large.gif --sweep large.png) MiB on one core," \
  "$(peak "$ruota" --export large-all.gif --sweep large.png) MiB on all; one frame alone:" \
  "$(peak "$ruota" --export large-one.gif --angle 64 large.png) MiB"
t=$(best "${one_core[@]}" bash -c "$(declare -f pillow_optimised); pillow_optimised large.gif large-pillow.gif 2")
report "Pillow optimize=True, ruota's frames" "$t" large-pillow.gif
same_frames large.gif large-pillow.gif
# One frame of the same turn, position 64, on the canvas ruota makes for
# it: the picture's centre at the turn's centre, transparent around it.
side=$(/usr/bin/python3 -c "from PIL import Image; print(Image.open('large-one.gif').size[0])")
source_side=1025  # the square source the picture is padded into (its last index is no odd multiple of 3)
centre=$(calc "($source_side - 1) / 1.5")
degrees=$(calc "-360 * 64 / 255")
tm=$(best "${one_core[@]}" convert-im6.q16 -limit thread 1 -size "${side}x${side}" xc:none "(" large.png -alpha set \
  -virtual-pixel transparent -filter point -define "distort:viewport=${side}x${side}+0+0" \
  -distort SRT "511.5,383.5 1 $degrees $centre,$centre" ")" -composite im-one.gif)
report "convert-im6.q16 -distort SRT, one frame" "$tm" im-one.gif
# The same with as many threads as ImageMagick takes, as each runs by default.
tn=$(best convert-im6.q16 -size "${side}x${side}" xc:none "(" large.png -alpha set \
  -virtual-pixel transparent -filter point -define "distort:viewport=${side}x${side}+0+0" \
  -distort SRT "511.5,383.5 1 $degrees $centre,$centre" ")" -composite im-one-all.gif)
report "convert-im6.q16 -distort SRT, one frame, all cores" "$tn" im-one-all.gif
echo "per frame: ruota $(calc "$t1 * 1000 / 306") ms on one core, $(calc "$ta * 1000 / 306") ms on all;" \
  "ImageMagick $(calc "$tm * 1000") ms on one core, $(calc "$tn * 1000") ms on all:" \
  "$(calc "$tm * 306 / $t1")x on one core each, $(calc "$tn * 306 / $ta")x on all"
