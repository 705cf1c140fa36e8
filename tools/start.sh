#!/usr/bin/env bash
# Starts the built game: the window when the build has one and a display is there to show it,
# else a short scripted visit played headless that prints the game state.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -qx window build/release/knitshop-features.txt 2>/dev/null; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/knitshop "$@"
  fi
  echo "No display to open the window on; playing tools/demo.sim headless." >&2
else
  echo "This build has no window; playing tools/demo.sim headless." >&2
fi
exec build/release/knitshop sim --script tools/demo.sim "$@"
