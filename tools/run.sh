#!/usr/bin/env bash
# Sets up a Debian machine for Knit Shop, builds it and then plays or tests it.
#   tools/run.sh play   install what is missing, build, start the game
#   tools/run.sh test   install what is missing, build, run every test (the web page's too)
#   tools/run.sh web [--host ADDR] [--port N]
#                       install what is missing, build the web page and serve it (127.0.0.1:8080
#                       unless told; --host 0.0.0.0 lets a phone on the same network open it)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-play}
shift || true

packages=(
  cmake ninja-build g++ pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libstb-dev libcli11-dev
  libglfw3-dev libgles-dev libgl-dev libopenal-dev
  fonts-dejavu-core python3 python3-fonttools
  xvfb xauth xdotool imagemagick chromium
  emscripten nodejs
)

missing=()
# npm comes with some builds of Node; Debian packages it on its own.
command -v npm >/dev/null || packages+=(npm)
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

# The web page's build tools and browser tests: the npm lock (playwright-core drives Debian's
# Chromium; no browser is downloaded), installed again only when the lock changed.
npm_install() {
  if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.knit-lock; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.knit-lock
  fi
}

jobs=$(nproc)
case "$mode" in
  play)
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    exec tools/start.sh "$@"
    ;;
  test)
    npm_install
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    # The web build first: the suite tests the page and its command-line program too.
    cmake --preset web >/dev/null
    cmake --build --preset web -j "$jobs"
    ctest --preset release -j "$jobs"
    # Every C++ file as .clang-format says.
    tools/check-format.sh
    ;;
  web)
    host=127.0.0.1
    port=8080
    while (($#)); do
      case $1 in
        --host) host=${2:-}; shift 2 || { echo "--host needs an address" >&2; exit 2; } ;;
        --port) port=${2:-}; shift 2 || { echo "--port needs a number" >&2; exit 2; } ;;
        *) echo "usage: tools/run.sh web [--host ADDR] [--port N]" >&2; exit 2 ;;
      esac
    done
    if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((port < 1 || port > 65535)); then
      echo "tools/run.sh web: --port must be a number from 1 to 65535, not '$port'" >&2
      exit 2
    fi
    if ! [[ $host =~ ^[0-9A-Za-z.:-]+$ ]]; then
      echo "tools/run.sh web: --host must be an address such as 127.0.0.1 or 0.0.0.0, not '$host'" >&2
      exit 2
    fi
    npm_install
    cmake --preset web >/dev/null
    cmake --build --preset web -j "$jobs"
    echo
    if [ "$host" = 0.0.0.0 ] || [ "$host" = "::" ]; then
      echo "Knit Shop is served on every address of this machine, port $port. On a phone on the same network open:"
      for a in $(hostname -I 2>/dev/null); do [[ $a == *:* ]] || echo "  http://$a:$port/"; done
    else
      echo "Knit Shop is served at http://$host:$port/"
    fi
    echo "(Ctrl+C stops it.)"
    exec python3 -m http.server "$port" --bind "$host" --directory build/web/site
    ;;
  *)
    echo "usage: tools/run.sh play|test|web" >&2
    exit 2
    ;;
esac
