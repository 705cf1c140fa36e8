#!/bin/bash
# Instructions per frame of the frame benchmark's game scene (knitting the largest item), counted
# by callgrind with Mesa's software renderer on one thread. Wall times on a shared machine move by
# a third from run to run; this count repeats to a fraction of a per cent, so it shows what a
# renderer change is worth. About two minutes a run (valgrind: apt-get install valgrind).
#
#   tools/frame-instructions.sh [NAME=VALUE ...]
#
# NAME=VALUE pairs go to the benchmark's environment, e.g. KNIT_BENCH_HIDE=Table to count the frame
# without the table. BUILD_DIR (default build/release) and FRAMES (default 40) may be set. The same
# run counts the benchmark's floor (one textured full-screen quad) and prints the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${BUILD_DIR:-build/release}/bench/bench_frame"
frames="${FRAMES:-40}"
for arg in "$@"; do
    if [[ ! "$arg" =~ ^[A-Z_][A-Z0-9_]*=.*$ ]]; then
        echo "frame-instructions: '$arg' is not NAME=VALUE" >&2
        exit 2
    fi
done
[[ -x "$bench" ]] || { echo "frame-instructions: no $bench (build the release preset first)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "frame-instructions: valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
env "$@" KNIT_BENCH_FRAMES="$frames" LP_NUM_THREADS=0 ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 540x960x24" \
    valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    --toggle-collect='*MeasuredFrames*' --toggle-collect='*MeasuredFloorFrames*' \
    "$bench" --benchmark_filter='BM_GameLargestItem/draw:1' --benchmark_min_time=0.000001 >"$work/log" 2>&1 || {
    tail -n 20 "$work/log" >&2
    exit 1
}
# The benchmark library may call the benchmark more than once: every call measures its frames.
measured=$(awk '/^measured frames: [0-9]+$/ { n += $3 } END { if (n) print n }' "$work/log")
# Inclusive counts of the two measured functions.
counts=$(callgrind_annotate --inclusive=yes "$work/out" 2>/dev/null | tr -d ',' |
    awk '/MeasuredFloorFrames/ { f = $1 } /MeasuredFrames/ && !/Floor/ { g = $1 } END { if (g && f) print g, f }')
[[ -n "$measured" && -n "$counts" ]] || { echo "frame-instructions: no count in the run" >&2; exit 1; }
read -r game floor <<<"$counts"
awk -v g="$game" -v f="$floor" -v n="$measured" 'BEGIN {
    printf "%.1f million instructions a frame (%d frames); the floor quad %.1f million; %.2fx the floor\n",
        g / n / 1e6, n, f / n / 1e6, g / f }'
