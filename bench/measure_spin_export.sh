#!/usr/bin/env bash
# The export of a spin, the 255-frame looping GIF of `--export --spin`, of
# a photo at 512 pixels (a Plasma wallpaper, 2560 x 1600, at --size 512;
# 512 x 320), by two builds of the program taken in turns, each on all the
# machine's cores, the wall time of each run: the least and the median of
# `runs`, the frames, the file's size, and the ratio of the second's to
# the first's. Then the same for its PNG frame at 30 degrees, and for a
# spin of the same photo's 2048-pixel turn, each run's resident peak with
# it.
#
#   bench/measure_spin_export.sh FIRST_RUOTA SECOND_RUOTA [runs] [photo]
#
# Needs GNU time (/usr/bin/time). Run by hand, never by CTest.
set -euo pipefail
first=${1:?usage: $0 FIRST_RUOTA SECOND_RUOTA [runs] [photo]}
second=${2:?usage: $0 FIRST_RUOTA SECOND_RUOTA [runs] [photo]}
runs=${3:-7}
photo=${4:-/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds and resident kB of one run of `program` with `arguments`.
timed() {
  local program=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$program" "$@" 2>/dev/null
  cat "$work/time"
}

# least, median of the numbers on standard input
least_median() { sort -g | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'; }

measure() {
  local label=$1 out=$2
  shift 2
  : >"$work/first" && : >"$work/second"
  for _ in $(seq "$runs"); do
    timed "$first" --export "$work/a-$out" "$@" "$photo" >>"$work/first"
    timed "$second" --export "$work/b-$out" "$@" "$photo" >>"$work/second"
  done
  read -r fl fm < <(cut -d' ' -f1 "$work/first" | least_median)
  read -r sl sm < <(cut -d' ' -f1 "$work/second" | least_median)
  read -r _ fmem < <(cut -d' ' -f2 "$work/first" | least_median)
  read -r _ smem < <(cut -d' ' -f2 "$work/second" | least_median)
  printf '%s: first %s / %s s (%s bytes, %s MB resident), second %s / %s s (%s bytes, %s MB resident); ' \
    "$label" "$fl" "$fm" "$(stat -c %s "$work/a-$out")" "$((fmem / 1000))" \
    "$sl" "$sm" "$(stat -c %s "$work/b-$out")" "$((smem / 1000))"
  awk -v a="$fl" -v b="$sl" -v c="$fm" -v d="$sm" 'BEGIN { printf "second / first: %.2f least, %.2f median\n", b / a, d / c }'
}

echo "photo: $photo, $runs runs each, taken in turns; $(nproc) processors"
measure "spin at 512, 255 frames" spin.gif --spin --size 512
measure "PNG frame at 512" frame.png --angle 21 --size 512
measure "spin at 2048, 255 frames" big.gif --spin --size 2048
