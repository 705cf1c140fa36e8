#!/usr/bin/env bash
# The wasm command-line program under Node plays a script and a short autoplay exactly as the
# native program does: their standard output must be the same bytes. Both run in the same fresh
# data directory (the log lines name it) one after the other.
#   node_sim.sh NATIVE_KNITSHOP WASM_KNITSHOP_JS SCRIPT
set -uo pipefail
native=$1 wasm=$2 script=$3
if [ ! -f "$wasm" ] || ! command -v node >/dev/null; then
  echo "no web build at $wasm (cmake --preset web && cmake --build --preset web): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
run() {  # run NAME ARGS...: both programs, outputs compared
  local name=$1; shift
  rm -rf "$work/data"; mkdir "$work/data"
  "$native" sim --data-dir "$work/data" "$@" >"$work/$name.native" 2>"$work/$name.native.err"
  local native_status=$?
  rm -rf "$work/data"; mkdir "$work/data"
  node --no-experimental-fetch "$wasm" sim --data-dir "$work/data" "$@" >"$work/$name.wasm" 2>"$work/$name.wasm.err"
  local wasm_status=$?
  local lines
  lines=$(wc -l <"$work/$name.native")
  if [ "$native_status" != "$wasm_status" ]; then
    echo "$name: exit status $native_status natively, $wasm_status under Node"; head -c 2000 "$work/$name.wasm.err"; status=1
  elif ! cmp -s "$work/$name.native" "$work/$name.wasm"; then
    echo "$name: outputs differ"; diff "$work/$name.native" "$work/$name.wasm" | head -20 | cut -c1-300; status=1
  elif [ "$lines" -lt 10 ]; then
    echo "$name: only $lines lines of output"; status=1
  else
    echo "$name: $lines lines, the same bytes"
  fi
}
run script --script "$script"
run autoplay --autoplay 2 --seed 7
exit $status
