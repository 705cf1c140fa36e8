#!/bin/bash
# Instructions from exec to the first presented frame of the game window and of the start-up
# benchmark's peers (the minimal GLFW + GLES program and its quad), all threads, counted by
# callgrind under Xvfb. Wall times on a shared machine move by a third from run to run; this count
# repeats to a fraction of a per cent. Each program is ended by its first frame: the pipe named by
# KNIT_FIRST_FRAME_FD has no reader, so the byte it writes there ends it (SIGPIPE), and callgrind
# writes its count. About two minutes (valgrind: apt-get install valgrind).
#
#   tools/startup-instructions.sh
#
# Counted twice, each program on a cache directory of its own (XDG_CACHE_HOME): cold, the first
# start, with the software renderer's shader cache off and the game's font baked; warm, a start
# after one that closed normally (the game's --screenshot run, the peer's --once) and left its
# compiled shaders and baked font in the cache. That one runs under valgrind too: the shader
# cache is keyed by the processor's features, which differ there, so entries of ordinary runs do
# not serve these. BUILD_DIR (default build/release) may be set.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/release}"
game="$build/knitshop"
peer="$build/bench/bench_minimal_window"
for exe in "$game" "$peer"; do
    [[ -x "$exe" ]] || { echo "startup-instructions: no $exe (build the release preset first)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "startup-instructions: valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Prints the instructions one program executed up to its first frame: count NAME RUN EXE [ARG].
count() {
    local name=$1 run=$2
    shift 2
    local out="$work/$name.$run"
    mkdir -p "$work/$name.cache" "$out.data"
    local cold=()
    if [[ $run == cold ]]; then
        cold=(MESA_SHADER_CACHE_DISABLE=true)
    elif [[ $name == game ]]; then
        XDG_CACHE_HOME="$work/$name.cache" ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 540x960x24" \
            valgrind --tool=none "$@" --screenshot "$out.png" --data-dir "$out.first" >/dev/null 2>&1 || true
    else
        XDG_CACHE_HOME="$work/$name.cache" xvfb-run -a -s "-screen 0 540x960x24" \
            valgrind --tool=none "$@" --once >/dev/null 2>&1 || true
    fi
    # The pipe's reader, `true`, is gone long before a program under valgrind shows its frame.
    env "${cold[@]}" XDG_CACHE_HOME="$work/$name.cache" XDG_DATA_HOME="$out.data" ALSOFT_DRIVERS=null \
        KNIT_FIRST_FRAME_FD=3 xvfb-run -a -s "-screen 0 540x960x24" \
        valgrind --tool=callgrind --callgrind-out-file="$out.callgrind" "$@" \
        3> >(true) >/dev/null 2>"$out.log" || true
    local total
    total=$(awk '/^summary:/ { print $2 }' "$out.callgrind" 2>/dev/null || true)
    if [[ -z "$total" ]] || ! grep -q "SIGPIPE" "$out.log"; then
        echo "startup-instructions: $name showed no first frame; its last words:" >&2
        tail -n 5 "$out.log" >&2
        exit 1
    fi
    echo "$total"
}
for run in cold warm; do
    g=$(count game "$run" "$game")
    p=$(count peer "$run" "$peer")
    q=$(count quad "$run" "$peer" --quad)
    awk -v r="$run" -v g="$g" -v p="$p" -v q="$q" 'BEGIN {
        printf "%s: instructions to the first frame: game %.3f G, minimal program %.3f G (%.2fx), quad peer %.3f G (%.2fx)\n",
            r, g / 1e9, p / 1e9, g / p, q / 1e9, g / q }'
done
