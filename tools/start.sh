#!/usr/bin/env bash
# Starts the built game. Until the window build lands this plays a short scripted visit headless
# and prints the game state.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/release/knitshop sim --script tools/demo.sim "$@"
