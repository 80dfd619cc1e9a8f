#!/usr/bin/env bash
# Makes the Debian package of the build, checks it as Debian and the desktops
# check theirs, then unpacks it in a scratch directory and runs the program
# from there, with no display:
#   package_test.sh BUILD_DIR VERSION
# Exits 77 (skipped) with a message when a tool it needs is missing.
set -euo pipefail
build=$1
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli file; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/packages-test.txt names its package)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
}
deb=$work/out/ruota_${version}_$(dpkg --print-architecture).deb
made=$(find "$work/out" -maxdepth 1 -name '*.deb' -printf '%f ')
if [ "$made" != "$(basename "$deb") " ]; then
  echo "FAIL: cpack made '$made', not $(basename "$deb") alone"
  exit 1
fi

# Debian's own checks: no error. Warnings and infos are shown, not counted.
echo "--- lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors (above)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "--- Depends: $depends"
for package in 'libqt6widgets6' 'libgif[0-9]+' 'libheif[0-9]+' 'libwebp[0-9]+' 'libwebpmux[0-9]+' 'libqt6svg6' \
  'qt6-translations-l10n' 'qt6-image-formats-plugins'; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends names no $package"
done

root=$work/root
dpkg-deb -x "$deb" "$root"

echo "--- desktop-file-validate, appstreamcli validate"
desktop=$root/usr/share/applications/ruota.desktop
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate is not silent: $said"
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate failed"
grep -q "<release version=\"$version\" " "$metainfo" || fail "the AppStream release is not $version"
grep -q '<launchable type="desktop-id">ruota.desktop</launchable>' "$metainfo" ||
  fail "the AppStream launchable is not ruota.desktop"

for file in usr/lib/ruota/ruota usr/lib/ruota/rotate2.gif usr/lib/ruota/rotate1.Gif \
    usr/share/doc/ruota/copyright usr/share/doc/ruota/changelog.gz usr/share/man/man1/ruota.1.gz; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
# The manual page holds app/ruota.h2m's sections besides --help's options.
man_page=$root/usr/share/man/man1/ruota.1.gz
for section in OPTIONS 'THE WINDOW' EXPORTING 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES; do
  zgrep -Eq "^\.SH \"?$section\"?\$" "$man_page" || fail "the manual page has no section $section"
done
# Relative, so the package works wherever it is unpacked.
[ "$(readlink "$root/usr/bin/ruota")" = "../lib/ruota/ruota" ] || fail "usr/bin/ruota is not a link to ../lib/ruota/ruota"

# From another directory, with no display of any kind: the program finds its
# pictures beside itself through the link.
cd "$work"
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

echo "--- usr/bin/ruota --version"
if said=$("${headless[@]}" "$root/usr/bin/ruota" --version 2>&1); then
  echo "$said"
  [[ "$(head -n 1 <<<"$said")" == *" $version" ]] || fail "--version does not say $version"
else
  code=$?
  echo "$said"
  fail "--version ended with status $code"
fi

echo "--- usr/bin/ruota --export"
for frame in frame.gif:'GIF image data, version 8[79]a, 200 x 200' frame.png:'PNG image data, 200 x 200,' \
  frame.webp:'RIFF \(little-endian\) data, Web/P image'; do
  out=$work/${frame%%:*}
  if "${headless[@]}" "$root/usr/bin/ruota" --export "$out" --angle 64 >"$work/export.log" 2>&1; then
    kind=$(file -b "$out")
    echo "$(basename "$out"): $kind"
    grep -Eq "^${frame#*:}" <<<"$kind" || fail "--export $(basename "$out") wrote no 200 x 200 frame"
  else
    cat "$work/export.log"
    fail "--export $(basename "$out") failed"
  fi
done

[ "$status" -eq 0 ] && echo "package $(basename "$deb") checked"
exit "$status"
