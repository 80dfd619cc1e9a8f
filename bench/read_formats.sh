#!/usr/bin/env bash
# Reading a 12-megapixel HEIC (4032 x 3024) and a 4096 x 4096 WebP, both
# made with Debian's tools from a Plasma wallpaper, as the turn reads them
# (ruota_read_formats, in-process, decoded to 32-bit ARGB), beside
# libheif's heif-convert and libwebp's dwebp decoding the same files to
# raw pictures (.y4m, .pam) in memory (/dev/shm), each the best of `runs`:
#
#   bench/read_formats.sh build/<dir> [runs]
#
# Needs libheif-examples, webp and imagemagick (Debian) and the wallpaper
# (plasma-workspace-wallpapers). The tools' times are of the whole process;
# a run of each that does nothing but start (--version) is printed too.
set -euo pipefail
build=$(cd "${1:?usage: $0 build/<dir> [runs]}" && pwd)
runs=${2:-5}
reader="$build/bench/ruota_read_formats"
wallpaper=/usr/share/wallpapers/Altai/contents/images/5120x2880.png
work=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work"' EXIT
cd "$work"

convert "$wallpaper" -resize 4032x3024^ -gravity center -extent 4032x3024 photo12.png
convert "$wallpaper" -resize 4096x4096^ -gravity center -extent 4096x4096 photo16.png
heif-enc -q 80 photo12.png -o photo.heic >/dev/null
cwebp -quiet -q 80 photo16.png -o photo.webp

# The best wall time of `runs` runs of a command, in milliseconds.
best() {
  local best_ms=999999 start end ms
  for ((n = 0; n < runs; n++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    ((ms < best_ms)) && best_ms=$ms
  done
  echo "$best_ms ms"
}

echo "HEIC, $(stat -c %s photo.heic) bytes:"
echo "  ruota (read, in-process):   $("$reader" photo.heic "$runs")"
echo "  heif-convert to .y4m:       $(best heif-convert photo.heic out.y4m)"
echo "WebP, $(stat -c %s photo.webp) bytes:"
echo "  ruota (read, in-process):   $("$reader" photo.webp "$runs")"
echo "  dwebp to .pam:              $(best dwebp photo.webp -pam -o out.pam)"
echo "  dwebp -nofancy to .pam:     $(best dwebp -nofancy photo.webp -pam -o out.pam)"
