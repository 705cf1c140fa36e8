#!/usr/bin/env bash
# Sets up a Debian machine for Knit Shop, builds it and then plays or tests it.
#   tools/run.sh play   install what is missing, build, start the game
#   tools/run.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-play}
shift || true

packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libstb-dev libcli11-dev
  libglfw3-dev libgles-dev libgl-dev libopenal-dev
  fonts-dejavu-core python3 python3-fonttools
  xvfb xauth xdotool imagemagick chromium
  emscripten nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
case "$mode" in
  play)
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    exec tools/start.sh "$@"
    ;;
  test)
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    ctest --preset release -j "$jobs"
    # The web build must keep compiling with Debian's emscripten.
    cmake --preset web >/dev/null
    cmake --build --preset web -j "$jobs"
    ;;
  *)
    echo "usage: tools/run.sh play|test" >&2
    exit 2
    ;;
esac
