#!/usr/bin/env bash
# Start-up, resident memory and the sweep of the real window next to a bare
# Qt window of the same size, each started the same way under one Xvfb
# server, RUNS times (default 15); prints the median and the minimum of every
# figure. The sweep runs unpaced (RUOTA_SWEEP_PACE=none), step after step as
# fast as they go: what a step costs. The paced sweep as a person sees it is
# bench/measure_sweep.sh. Needs xvfb-run (Debian packages xvfb and xauth).
#
#   bench/measure_window.sh [build directory] [runs]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/perf}
runs=${2:-15}
export QT_QPA_PLATFORM=xcb

# One Xvfb server for every run; each run is given the wall clock just before
# it starts, to count its start-up from.
loop='for program in ruota_probe ruota_bare_window; do
  for _ in $(seq "$2"); do
    RUOTA_SWEEP_PACE=none RUOTA_PROBE_T0_NS=$(date +%s%N) "$1/bench/$program" --sweep 2>/dev/null
  done
done'

xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$loop" loop "$build" "$runs" | awk '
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
      median = (m % 2) ? list[(m + 1) / 2] : (list[m / 2] + list[m / 2 + 1]) / 2
      printf "%-32s median %12.2f   min %12.2f   (%d runs)\n", key, median, list[1], m
    }
  }'
