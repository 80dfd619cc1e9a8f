#!/usr/bin/env bash
# The 16-bit remap of up to four git revisions side by side in one process
# (bench/remap_versions.cpp), pinned to one core: each revision's
# render/remap.cpp is compiled with the project's flags against its own
# render/ headers where it had them (remap.h, wide_tables.h, walk_room.h),
# else this tree's, under a name of its own.
#
#   bench/remap_versions.sh BUILD_DIR CORE ROUNDS REVISION...
#   bench/remap_versions.sh build/perf 5 200 95572c6^ main HEAD
#
# BUILD_DIR is an optimised build of this tree (for its libraries).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1 core=$2 rounds=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-O2 -DNDEBUG -ffp-contract=off -fno-fast-math -std=c++20 -DRUOTA_PORTABLE=0
  -I"$top/render" -I"$top/picture" -I"$top/bench")
objects=()
n=0
for revision in "$@"; do
  git -C "$top" show "$revision:render/remap.cpp" >"$work/remap_$n.cpp"
  mkdir "$work/headers_$n"
  for header in remap.h wide_tables.h walk_room.h; do
    git -C "$top" show "$revision:render/$header" >"$work/headers_$n/$header" 2>/dev/null ||
      rm -f "$work/headers_$n/$header"
  done
  # Older revisions named the refusal's style otherwise.
  sed -i 's/kCriticalStyle/MessageStyle::CriticalStop/' "$work/remap_$n.cpp"
  c++ -I"$work/headers_$n" "${flags[@]}" -DRemapFrame=RemapFrame_$n -DWideRemap=WideRemap_$n \
    -DWideRemapTrueColour=WideRemapTrueColour_$n -c "$work/remap_$n.cpp" -o "$work/remap_$n.o"
  echo "version $n: $revision ($(git -C "$top" rev-parse --short "$revision"))"
  objects+=("$work/remap_$n.o")
  n=$((n + 1))
done
# Versions not given are the first one again.
for ((k = n; k < 4; ++k)); do
  c++ -I"$work/headers_0" "${flags[@]}" -DRemapFrame=RemapFrame_$k -DWideRemap=WideRemap_$k \
    -DWideRemapTrueColour=WideRemapTrueColour_$k -c "$work/remap_0.cpp" -o "$work/remap_$k.o"
  objects+=("$work/remap_$k.o")
done
c++ "${flags[@]}" -DRUOTA_VERSIONS=$n "$top/bench/remap_versions.cpp" "$top/bench/bench_pictures.cpp" "${objects[@]}" \
  "$build/bench/libruota_wide_remap_peer.a" "$build/render/libruota_render.a" "$build/picture/libruota_picture.a" \
  -o "$work/remap_versions"
taskset -c "$core" "$work/remap_versions" "$rounds"
