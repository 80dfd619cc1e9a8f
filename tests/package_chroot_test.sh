#!/usr/bin/env bash
# The Debian package installed in a fresh Debian 12 system, a chroot, as
# `apt install ./ruota_*.deb` installs it on a plain machine (its
# dependencies alone, no recommended package), and a WebP, a HEIC, an AVIF
# and an SVG exported there with no display, and a spin as an animated
# WebP; the pictures are made here
# from the program's own icon with Debian's tools; then two files that
# once broke a reader are refused there with Qt's image formats plugin and
# without it:
#   package_chroot_test.sh BUILD_DIR VERSION
# The base system is made once by debootstrap (minbase, from Debian's
# mirror) in BUILD_DIR/chroot-base and copied afresh for every run, so that
# every run installs into a system that has seen nothing of the program;
# apt's downloads are kept in BUILD_DIR/chroot-apt between runs. Needs root,
# debootstrap and Debian's mirror; exits 77 (skipped) without them.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "a chroot needs root"
for tool in debootstrap cpack chroot cwebp heif-enc avifenc file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/packages-test.txt names its package)"
done

base=$build/chroot-base
cache=$build/chroot-apt
root=$build/chroot-run
work=$(mktemp -d)
# The system is removed only once nothing is mounted in it any more.
cleanup() {
  local mounted=0 point
  for point in "$root/var/cache/apt/archives" "$root/proc"; do
    if mountpoint -q "$point" 2>/dev/null; then
      umount "$point" || umount -l "$point" || mounted=1
    fi
  done
  rm -rf "$work"
  if [ "$mounted" -eq 0 ]; then rm -rf "$root"; else echo "left $root: something is still mounted in it"; fi
}
trap cleanup EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

if [ ! -e "$base/.made" ]; then
  echo "--- debootstrap bookworm (once, into $base)"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log"
    skip "debootstrap could not make the base system (no mirror?)"
  }
  # The suites this machine has, so that the base is as current as it.
  cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/" 2>/dev/null &&
    rm -f "$base/etc/apt/sources.list" || true
  touch "$base/.made"
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
}
deb=$work/out/ruota_${version}_$(dpkg --print-architecture).deb

echo "--- a fresh system, apt install ./$(basename "$deb")"
rm -rf "$root"
cp -a "$base" "$root"
mkdir -p "$cache" "$root/tmp/pictures" "$root/tmp/out"
mount -t proc proc "$root/proc"
mount --bind "$cache" "$root/var/cache/apt/archives"
cp "$deb" "$root/tmp/"
in_root=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
"${in_root[@]}" apt-get update >"$work/apt.log" 2>&1 &&
  "${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || {
  tail -n 30 "$work/apt.log"
  echo "FAIL: the package does not install"
  exit 1
}
tail -n 1 "$work/apt.log"

icon=$here/assets/ruota-128.png
pictures=$root/tmp/pictures
cwebp -quiet -q 90 "$icon" -o "$pictures/icon.webp"
heif-enc -q 90 "$icon" -o "$pictures/icon.heic" >/dev/null
avifenc "$icon" "$pictures/icon.avif" >/dev/null
cat >"$pictures/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="90" viewBox="0 0 120 90">
  <circle cx="60" cy="45" r="38" fill="#c02020"/>
  <path d="M 12 80 L 104 8 L 110 15 L 18 87 Z" fill="#2040c0"/>
</svg>
SVG

echo "--- ruota --export in the fresh system, no display"
for picture in icon.webp icon.heic icon.avif logo.svg; do
  out=/tmp/out/${picture%.*}-${picture##*.}.png
  if said=$("${in_root[@]}" ruota --export "$out" --angle 64 "/tmp/pictures/$picture" 2>&1); then
    kind=$(file -b "$root$out")
    echo "$picture: $kind"
    [[ "$kind" == "PNG image data, "* ]] || fail "--export of $picture wrote no PNG"
    [ -z "$said" ] || fail "--export of $picture said: $said"
  else
    echo "$said"
    fail "--export of $picture failed"
  fi
done
# A photo's spin as an animated WebP, through libwebp's libraries as the
# package's dependencies bring them: every frame of it there.
echo "--- ruota --export spin.webp --spin in the fresh system"
if said=$("${in_root[@]}" ruota --export /tmp/out/spin.webp --spin --step 15 /tmp/pictures/icon.webp 2>&1); then
  kind=$(file -b "$root/tmp/out/spin.webp")
  frames=$(grep -ao ANMF "$root/tmp/out/spin.webp" | wc -l)
  echo "spin.webp: $kind, $frames frames"
  [[ "$kind" == "RIFF (little-endian) data, Web/P image"* ]] || fail "--export spin.webp wrote no WebP"
  [ "$frames" -eq 17 ] || fail "spin.webp holds $frames frames, not 17"
  [ -z "$said" ] || fail "--export spin.webp said: $said"
else
  echo "$said"
  fail "--export spin.webp failed"
fi
# With Qt's image formats plugin and without it (taken away by force, as a
# system where it went missing would be): the MNG of one empty chunk, which
# Qt's MNG reader answered with an empty picture, and a PNG of its signature
# and one empty chunk are refused in one line naming the file either way;
# without the plugin, a WebP is refused as a WebP with no reader installed.
printf '\x8aMNG\r\n\x1a\n\0\0\0\0\xff\xff\xff\xff\xff\xff\xff\xff' >"$pictures/tiny.mng"
printf '\x89PNG\r\n\x1a\n\0\0\0\0IEND\xaeB`\x82' >"$pictures/empty-chunk.png"
refused() {  # refused PICTURE REASON-START
  local said code=0
  said=$("${in_root[@]}" ruota --export /tmp/out/never.png "/tmp/pictures/$1" 2>&1) || code=$?
  echo "$said"
  [ "$code" -eq 1 ] || fail "$1: status $code, not 1 ($with)"
  [ "$(wc -l <<<"$said")" -eq 1 ] || fail "$1: more than one line ($with)"
  [[ "$said" == "ruota: /tmp/pictures/$1: $2"* ]] || fail "$1: not refused for its reason ($with)"
}
for with in "with the plugin" "without the plugin"; do
  echo "--- $with"
  if [ "$with" = "without the plugin" ]; then
    "${in_root[@]}" dpkg --remove --force-depends qt6-image-formats-plugins >>"$work/apt.log" 2>&1 ||
      fail "qt6-image-formats-plugins could not be taken away"
    refused icon.webp "a WebP picture, and no reader for WebP is installed"
  fi
  refused tiny.mng "not a picture file that can be read (its format is unknown; "
  refused empty-chunk.png "damaged picture data ("
done
[ "$status" -eq 0 ] && echo "package $(basename "$deb") installs in a fresh system and exports all four"
exit "$status"
