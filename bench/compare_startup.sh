#!/usr/bin/env bash
# The start-up of several copies or builds of the program, side by side:
# each PROGRAM (a path to a ruota, with its pictures beside it) started by
# ruota_map_watch under one Xvfb server of the script's own, the time from
# its start to the first map of its window and its resident memory 500 ms
# later, as bench/measure_window.sh takes them. One run of each first to
# warm the caches, then RUNS of each, taking turns, the order reversed every
# other round. Prints the median and the minimum of both figures for each.
#
#   bench/compare_startup.sh BUILD_DIR RUNS PROGRAM...
#
# BUILD_DIR holds bench/ruota_map_watch. Needs Xvfb (Debian package xvfb).
set -euo pipefail
build=$1
runs=$2
shift 2
watch=$build/bench/ruota_map_watch

# shellcheck source=bench/xvfb_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_server.sh"

for program in "$@"; do "$watch" warm 500 "$program" >/dev/null 2>&1; done
for run in $(seq "$runs"); do
  if [ $((run % 2)) -eq 1 ]; then order=("$@"); else mapfile -t order < <(printf '%s\n' "$@" | tac); fi
  for program in "${order[@]}"; do "$watch" "$program" 500 "$program" 2>/dev/null; done
done | awk '
  {
    split($1, name, "="); split($2, map, "="); split($3, rss, "=")
    key = name[2]
    times[key] = times[key] " " map[2]; memory[key] = memory[key] " " rss[2]
    if (!(key in seen)) { seen[key] = 1; order[++count] = key }
  }
  function report(label, values,    list, m, a, b, t, median) {
    m = split(substr(values, 2), list, " ")
    for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (list[b] + 0 < list[a] + 0) { t = list[a]; list[a] = list[b]; list[b] = t }
    median = (m % 2) ? list[(m + 1) / 2] : (list[m / 2] + list[m / 2 + 1]) / 2
    printf "  %-18s median %10.2f   min %10.2f   (%d runs)\n", label, median, list[1], m
  }
  END {
    for (k = 1; k <= count; ++k) {
      print order[k]
      report("map_ms", times[order[k]])
      report("rss_after_map_kib", memory[order[k]])
    }
  }'
