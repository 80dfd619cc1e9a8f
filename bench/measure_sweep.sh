#!/usr/bin/env bash
# The sweep of the real program under Xvfb as a person sees it: SWEEPS paced
# and SWEEPS unpaced sweeps (default 5), Esc once, and CLOSES closes by the
# window manager's message in the middle of a sweep (default 20). Prints one
# line per run, then medians and extremes. Needs Xvfb (Debian: xvfb). With
# SIDE, the program turns a picture of one's own SIDE pixels wide (1024,
# say) instead of the shipped pair.
#
#   bench/measure_sweep.sh [build directory] [sweeps] [closes] [side]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/perf}
exec "$build/bench/ruota_sweep_watch" "$build/app/ruota" "${2:-5}" "${3:-20}" ${4:+"$4"}
