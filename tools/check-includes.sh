#!/usr/bin/env bash
# Fails when a file under src/ includes a floor above its own (see src/CMakeLists.txt):
#   engine        may include  engine
#   engine/ui                  engine, engine/ui
#   ports                      engine, engine/ui, ports
#   render                     engine, engine/ui, render
#   the game                   engine, engine/ui, ports, the game
#   app/<backend>              engine, engine/ui, ports, render, its own folder, app/Backend.h
#                              (the backends: app/desktop, app/web)
#   app                        everything but a backend's folder
# usage: tools/check-includes.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"

game="core content board flow ui meta services scene"

floor_of() {  # path of a file or an include -> its floor
  case $1 in
    engine/ui/*) echo engine/ui ;;
    engine/*) echo engine ;;
    ports/*) echo ports ;;
    render/*) echo render ;;
    app/desktop/* | app/web/*) local rest=${1#app/}; echo "backend:${rest%%/*}" ;;
    app/*) echo app ;;
    *)
      local top=${1%%/*}
      for g in $game; do [ "$top" = "$g" ] && { echo game; return; }; done
      echo other ;;
  esac
}

allowed() {  # from-floor include-path -> 0 when the include may be made
  local from=$1 inc=$2 to
  to=$(floor_of "$inc")
  case $from in
    engine) [[ $to == engine ]] ;;
    engine/ui) [[ $to == engine || $to == engine/ui ]] ;;
    ports) [[ $to == engine || $to == engine/ui || $to == ports ]] ;;
    render) [[ $to == engine || $to == engine/ui || $to == render ]] ;;
    game) [[ $to == engine || $to == engine/ui || $to == ports || $to == game ]] ;;
    backend:*)
      [[ $to == engine || $to == engine/ui || $to == ports || $to == render || $inc == app/Backend.h ||
         $to == "$from" ]] ;;
    app) [[ $to != backend:* ]] ;;
    *) true ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=$(floor_of "$file")
  while IFS= read -r inc; do
    # Only the project's own headers: a folder of src/.
    [ -e "$inc" ] || [[ $inc == content/ContentData.h ]] || continue
    if ! allowed "$from" "$inc"; then
      echo "$file includes $inc: $from must not include $(floor_of "$inc")" >&2
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)
if [ "$bad" -ne 0 ]; then
  echo "upward includes found: move the code to the floor it belongs to, or pass what it needs down" >&2
  exit 1
fi
echo "includes go only downward"
