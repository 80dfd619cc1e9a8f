#!/usr/bin/env bash
# The tree against the project's .clang-format and .clang-tidy:
#   scripts/lint.sh               fails on a tracked .cpp or .h that
#                                 clang-format would change, then on any
#                                 clang-tidy finding in a source of the
#                                 compile database or a header it includes;
#   scripts/lint.sh --fix-format  formats every tracked .cpp and .h in place,
#                                 and checks nothing (safe to run again).
# clang-tidy reads a compile database of its own, made with clang in
# RUOTA_LINT_BUILD_DIR (build/lint by default); only Qt's generated sources
# are built there, which the project's sources include.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
jobs=$(nproc)

mode=check
case "${1:-}" in
  "") ;;
  --fix-format) mode=fix ;;
  *)
    echo "usage: scripts/lint.sh [--fix-format]" >&2
    exit 2
    ;;
esac

# Another version of clang-format lays out some of the same code otherwise.
version=$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "lint: clang-format 14 is needed (Debian 12's clang-format), not $(clang-format --version)" >&2
  exit 1
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

if [ "$mode" = fix ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 8 clang-format -i
  echo "lint: formatted ${#sources[@]} files"
  exit 0
fi

start=$SECONDS
unformatted=$(printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$jobs" -n 1 sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' sh | sort)
if [ -n "$unformatted" ]; then
  echo "lint: clang-format would change these files (scripts/lint.sh --fix-format formats them):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  echo "  the first of them, as clang-format would have it:" >&2
  first=$(echo "$unformatted" | head -n 1)
  clang-format "$first" | diff -u "$first" - | head -n 40 | sed 's/^/    /' >&2 || true
  exit 1
fi
echo "lint: ${#sources[@]} files formatted as .clang-format says ($((SECONDS - start)) s)"

start=$SECONDS
build=${RUOTA_LINT_BUILD_DIR:-$top/build/lint}
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:/][^:]*_autogen\): phony$/\1/p')
[ ${#generated[@]} -eq 0 ] || ninja -C "$build" "${generated[@]}" >/dev/null
# The tracked sources the database compiles: not Qt's generated ones, nor
# the few built only by the fuzz build or by a script (fuzz/fuzz_*.cpp,
# tests/sanitizer_defaults.cpp, bench/remap_versions.cpp). The largest go
# first, so that the run does not end waiting on one of them.
mapfile -t compiled < <(python3 - "$build/compile_commands.json" "$top" "${sources[@]}" <<'PY'
import json, os, sys
database, top, tracked = sys.argv[1], sys.argv[2], sys.argv[3:]
files = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(database))}
compiled = [path for path in tracked if path.endswith(".cpp") and os.path.join(top, path) in files]
for path in sorted(compiled, key=lambda path: -os.path.getsize(path)):
    print(path)
PY
)
# Each file's report apart, so that those of files checked at once do not
# mix; clang-tidy also counts the warnings it left out (in Qt's headers, or
# of checks that are off), which are dropped.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
status=0
printf '%s\0' "${compiled[@]}" | xargs -0 -P "$jobs" -n 1 sh -c \
  'clang-tidy -p "$1" --quiet "$3" >"$2/$(echo "$3" | tr / _)" 2>&1' sh "$build" "$reports" || status=$?
for source in "${compiled[@]}"; do
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter=|^$' \
    "$reports/$(echo "$source" | tr / _)" || true
done
if [ "$status" -ne 0 ]; then
  echo "lint: clang-tidy found the above in ${#compiled[@]} sources ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "lint: clang-tidy found nothing in ${#compiled[@]} sources and the headers they include ($((SECONDS - start)) s)"
