#!/usr/bin/env bash
# What the build itself promises, checked from outside:
#   build_setup_test.sh missing-package SOURCE_DIR
#       a configure with giflib hidden prints the whole feature summary (each
#       package with its purpose and its Debian name) and only then fails;
#   build_setup_test.sh program-only SOURCE_DIR
#       with the tests and the benchmarks off, the build holds the program
#       and its runtime libraries alone: nothing of tests/ or fuzz/, no test
#       support, corpus maker, asset generator or sanitizer defaults;
#   build_setup_test.sh program-links SOURCE_DIR BUILD_DIR SANITIZE
#       in a build made with the tests, the program is still made of nothing
#       but its own sources and libraries (the sanitizer defaults only in the
#       sanitizer build, SANITIZE=ON).
set -euo pipefail
mode=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "$*"
  exit 1
}

case $mode in
  missing-package)
    source_dir=$2
    set +e
    cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON >"$scratch/log" 2>&1
    code=$?
    set -e
    log=$(cat "$scratch/log")
    [ "$code" -ne 0 ] || fail "the configure went on without giflib"
    summary=$(sed -n '/REQUIRED packages have not been found/,$p' "$scratch/log")
    grep -q '^ \* GIF$' <<<"$summary" || fail "giflib is not named among the missing packages: $log"
    grep -q 'decodes GIF pictures.*(Debian: libgif-dev)' <<<"$summary" ||
      fail "giflib's purpose and Debian package are not given: $log"
    # The rest of the summary is there too, found packages and all.
    grep -q '(Debian: qt6-base-dev)' <<<"$log" || fail "the summary leaves out Qt: $log"
    grep -q '(Debian: libgtest-dev)' <<<"$log" || fail "the summary leaves out GoogleTest: $log"
    # It stops at the summary, before any target asks for giflib.
    if grep -q 'CMakeLists.txt:[0-9]* (target_link_libraries)\|GIF::GIF' <<<"$log"; then
      fail "the configure reached a target that needs giflib: $log"
    fi
    grep -q 'REQUIRED package(s) are missing' <<<"$log" || fail "no summary error: $log"
    ;;
  program-only)
    source_dir=$2
    cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DRUOTA_TESTS=OFF -DRUOTA_BENCH=OFF >"$scratch/log" 2>&1 ||
      fail "configure failed: $(cat "$scratch/log")"
    ninja -C "$scratch/build" -t targets all | cut -d: -f1 >"$scratch/targets"
    grep -q '^app/ruota$' "$scratch/targets" || fail "no program among the targets"
    found=$(grep -E 'tests/|fuzz|test_support|remap_reference|corpus|make_assets|asset_art|generator|sanitizer' \
      "$scratch/targets" || true)
    [ -z "$found" ] || fail "built without tests and benchmarks, yet the build holds:
$found"
    ;;
  program-links)
    source_dir=$2
    build_dir=$3
    sanitize=$4
    ninja -C "$build_dir" -t commands app/ruota >"$scratch/commands"
    grep -q 'app/main.cpp' "$scratch/commands" || fail "no commands for the program"
    allowed='^$'
    [ "$sanitize" = ON ] && allowed='tests/sanitizer_defaults\.cpp'
    # Sources and headers by their full path, objects by their path in the build.
    found=$(grep -oE "(^| |-I|$source_dir/)(tests|fuzz|bench|assets/generator)/[^ ]*" "$scratch/commands" |
      grep -vE "$allowed" |
      sort -u || true)
    [ -z "$found" ] || fail "the program is built from:
$found"
    if [ "$sanitize" = ON ]; then
      grep -q 'tests/sanitizer_defaults\.cpp' "$scratch/commands" || fail "the sanitizer build lacks its defaults"
    fi
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "$mode: as promised"
