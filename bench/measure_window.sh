#!/usr/bin/env bash
# The real program next to a bare Qt window with the same five controls and
# no pictures (bench/bare_window.cpp), under one Xvfb server of its own:
#
#  1. start-up, measured from outside: ruota_map_watch starts each program
#     (app/ruota itself, as a user starts it) and takes the time from its
#     start to the first map of its window, and its resident memory SETTLE_MS
#     (500) later, then ends it;
#  2. the sweep, measured from inside by ruota_probe (the real window) and
#     ruota_bare_window --sweep. The sweep runs unpaced
#     (RUOTA_SWEEP_PACE=none), step after step as fast as they go: what a
#     step costs. The paced sweep as a person sees it is
#     bench/measure_sweep.sh.
#
# One run of each program first to warm the caches, then RUNS (default 15)
# of each, the two taking turns and the one that goes first alternating.
# Prints the median and the minimum of every figure, then the ratios of the
# medians, ruota to the bare window. Needs Xvfb (Debian package xvfb).
#
#   bench/measure_window.sh [build directory] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/perf}
runs=${2:-15}
settle_ms=${SETTLE_MS:-500}

# shellcheck source=bench/xvfb_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_server.sh"

start_up() {
  case $1 in
    ruota) "$build/bench/ruota_map_watch" ruota "$settle_ms" "$build/app/ruota" ;;
    bare) "$build/bench/ruota_map_watch" bare "$settle_ms" "$build/bench/ruota_bare_window" ;;
  esac
}
sweep() {
  case $1 in
    ruota) RUOTA_SWEEP_PACE=none "$build/bench/ruota_probe" --sweep ;;
    bare) "$build/bench/ruota_bare_window" --sweep ;;
  esac
}

start_up ruota >/dev/null 2>&1
start_up bare >/dev/null 2>&1
{
  for run in $(seq "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then order="ruota bare"; else order="bare ruota"; fi
    for program in $order; do start_up "$program" 2>/dev/null; done
  done
  for run in $(seq "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then order="ruota bare"; else order="bare ruota"; fi
    for program in $order; do sweep "$program" 2>/dev/null; done
  done
} | awk '
  {
    name = ""
    for (n = 1; n <= NF; ++n) {
      split($n, kv, "=")
      if (kv[1] == "program") { name = kv[2]; continue }
      key = name " " kv[1]
      values[key] = values[key] " " kv[2]
      if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    }
  }
  END {
    for (k = 1; k <= count; ++k) {
      key = order[k]
      m = split(substr(values[key], 2), list, " ")
      for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (list[b] + 0 < list[a] + 0) { t = list[a]; list[a] = list[b]; list[b] = t }
      median[key] = (m % 2) ? list[(m + 1) / 2] : (list[m / 2] + list[m / 2 + 1]) / 2
      printf "%-32s median %12.2f   min %12.2f   (%d runs)\n", key, median[key], list[1], m
    }
    for (k = 1; k <= count; ++k) {
      key = order[k]
      split(key, parts, " ")
      if (parts[1] != "ruota" || !(("bare " parts[2]) in median) || median["bare " parts[2]] == 0) continue
      printf "ruota / bare %-19s %.3fx\n", parts[2], median[key] / median["bare " parts[2]]
    }
  }'
