#!/usr/bin/env bash
# The pictures of docs/ that show the turn of a picture of one's own, made
# with two builds of the program side by side (the one before the true turn
# and the one after) and ImageMagick:
#
#   docs/turn-photo-30.png        a photo (a Plasma wallpaper at 320 x 200)
#                                 turned by 30 degrees, the corner that was
#                                 its top left and the edges beside it, at
#                                 4 x zoom: before (slider position 21,
#                                 29.65 degrees, the nearest it had), now
#                                 (--degrees 30), and ImageMagick's
#                                 -rotate -30 (the same turn, anticlockwise)
#   docs/turn-pixel-art-30.png    a picture of 12 colours, 40 x 28, with
#                                 lines one pixel wide, turned by 30
#                                 degrees, at 4 x zoom: before and now
#   docs/screenshot-photo-canvas.png  the real window under Xvfb with a photo
#                                 (another wallpaper's middle at 200 x 150)
#                                 turned by 30 degrees over a canvas of one's
#                                 own, the first wallpaper in 250 colours at
#                                 400 x 267
#
#   bench/turn_screenshots.sh BEFORE_RUOTA NOW_RUOTA [photo] [another photo]
#
# Needs Debian's imagemagick, Xvfb and x11-utils. Run by hand, never by CTest.
set -euo pipefail
before=${1:?usage: $0 BEFORE_RUOTA NOW_RUOTA [photo]}
now=${2:?usage: $0 BEFORE_RUOTA NOW_RUOTA [photo]}
photo=${3:-/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg}
other=${4:-/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
docs=$(cd "$here/../docs" && pwd)
before=$(realpath "$before")
now=$(realpath "$now")
# An Xvfb server for the window, and its scratch directory for the rest.
# shellcheck source=bench/xvfb_server.sh
XVFB_SCREEN=1024x768x24 source "$here/xvfb_server.sh"
cd "$scratch"

# The part of `frame` of `size` pixels whose top left lies at `dx`, `dy`
# from the middle of what the frame draws (its pixels not wholly
# transparent), at 4 x zoom, nearest neighbour, on a grey of its own.
detail() {
  local frame=$1 size=$2 dx=$3 dy=$4 out=$5
  local box
  box=$(convert "$frame" -alpha extract -threshold 0 -format '%@' info:)  # WxH+X+Y of the drawn pixels
  local w=${box%%x*} rest=${box#*x}
  local h=${rest%%+*} x y
  x=$(echo "$rest" | cut -d+ -f2)
  y=$(echo "$rest" | cut -d+ -f3)
  # A margin of 32 transparent pixels, so that a detail may pass the edge of
  # a canvas made to fit.
  local left=$((x + w / 2 + dx + 32)) top=$((y + h / 2 + dy + 32))
  convert \( -size "${size}x${size}" xc:'#808080' \) \
    \( "$frame" -bordercolor none -border 32 -crop "${size}x${size}+${left}+${top}" +repage \) \
    -composite -filter point -resize 400% "$out"
}

convert "$photo" -resize 320x200! photo.png
"$before" --export before.png --angle 21 photo.png
"$now" --export now.png --degrees 30 photo.png
convert photo.png -background none -rotate -30 +repage magick.png
for name in before now magick; do detail "$name.png" 96 -200 -52 "detail-$name.png"; done
convert detail-before.png detail-now.png detail-magick.png -background white -splice 8x0 +append -chop 8x0 \
  "$docs/turn-photo-30.png"

# Pixel art: a frame, a diagonal, a cross of lines one pixel wide and
# blocks, in 12 colours, without antialiasing.
convert -size 40x28 xc:none +antialias \
  -fill '#2040c0' -draw 'rectangle 0,0 39,27' -fill '#f0e0a0' -draw 'rectangle 1,1 38,26' \
  -fill '#c02020' -draw 'line 2,25 37,2' -fill '#208020' -draw 'line 20,1 20,26' -draw 'line 1,13 38,13' \
  -fill '#e08020' -draw 'rectangle 4,4 9,9' -fill '#8020a0' -draw 'rectangle 30,18 35,23' \
  -fill '#20a0a0' -draw 'point 25,6' -fill '#000000' -draw 'point 12,20' -fill '#ffffff' -draw 'point 33,8' \
  -fill '#a0a020' -draw 'rectangle 24,20 27,23' -fill '#602010' -draw 'rectangle 6,16 8,22' \
  -define png:color-type=6 pixel.png
"$before" --export pixel-before.png --angle 21 pixel.png
"$now" --export pixel-now.png --degrees 30 pixel.png
for name in before now; do
  convert "pixel-$name.png" -background '#808080' -alpha remove -trim +repage -bordercolor '#808080' -border 2 \
    -filter point -resize 400% "pixel-detail-$name.png"
done
convert pixel-detail-before.png pixel-detail-now.png -background white -gravity west -splice 8x0 -gravity center \
  +append -gravity west -chop 8x0 "$docs/turn-pixel-art-30.png"

# The real window: a photo over a canvas of its own.
convert "$photo" -resize 400x267! -colors 250 -type Palette canvas.gif
# The photo: another wallpaper's middle, 200 x 150.
convert "$other" -gravity center -crop 2000x1500+0+0 +repage -resize 200x150! photo-middle.png
"$now" --canvas canvas.gif --degrees 30 photo-middle.png &
program=$!
for _ in $(seq 100); do
  xwininfo -root -tree | grep -q '"Ruota' && break
  sleep 0.1
done
sleep 1
# The window's own, the largest of those named so (Qt keeps a 1 x 1 one too).
geometry=$(xwininfo -root -tree | grep '"Ruota' | grep -o ' [0-9]*x[0-9]*+[0-9]*+[0-9]*' |
  awk -F'[x+]' '{ print $1 * $2, $0 }' | sort -n | tail -1 | cut -d' ' -f3)
import -window root -crop "${geometry%%+*}+${geometry#*+}" +repage "$docs/screenshot-photo-canvas.png"
kill "$program"
wait "$program" 2>/dev/null || true
echo "wrote $docs/turn-photo-30.png, $docs/turn-pixel-art-30.png, $docs/screenshot-photo-canvas.png"
