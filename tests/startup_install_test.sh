#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the installed program
# the way a desktop would, through <prefix>/bin, from another directory: it
# must find its pictures in its own directory and keep running.
#   startup_install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
icons=()
for size in 16 32 48 64 128 256; do icons+=("share/icons/hicolor/${size}x${size}/apps/ruota.png"); done
for file in bin/ruota lib/ruota/ruota lib/ruota/rotate2.gif lib/ruota/rotate1.Gif \
    lib/ruota/ruota-32.gif lib/ruota/ruota-16.gif share/applications/ruota.desktop \
    "${icons[@]}" share/icons/hicolor/scalable/apps/ruota.svg; do
  if [ ! -e "$prefix/$file" ]; then
    echo "not installed: $file"
    status=1
  fi
done
grep -qx 'Exec=ruota %f' "$prefix/share/applications/ruota.desktop" || { echo "the desktop entry does not start ruota"; status=1; }
grep -qx 'Icon=ruota' "$prefix/share/applications/ruota.desktop" || { echo "the desktop entry names another icon"; status=1; }
[ "$status" -eq 0 ] || exit 1

# Still running after 3 s (timeout's 124) and no report, which would come
# on standard error before its box: both pictures found.
cd "$(mktemp -d)"
log=$(pwd)/log
set +e
QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$prefix/bin/ruota" 2>"$log"
code=$?
set -e
if [ "$code" -ne 124 ] || grep -q '^ruota: ' "$log"; then
  echo "the installed program did not keep running (status $code):"
  cat "$log"
  exit 1
fi
rm -rf "$(pwd)"
echo "installed and started from $prefix/bin"
