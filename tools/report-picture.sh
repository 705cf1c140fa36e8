#!/usr/bin/env bash
# The picture of the designer's report in the README: the play bot over the whole campaign (39
# customer levels and the 19 bonus levels between them) with a fifth of its stitch runs on a wrong
# ball, ten seeds, each into a save of its own; then `knitshop report --from` over the ten saves,
# opened in headless Chromium.
#   tools/report-picture.sh [OUT.png]    (default docs/report.png; needs build/release and chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/report.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
saves=()
for seed in 1 2 3 4 5 6 7 8 9 10; do
  build/release/knitshop sim --autoplay 58 --mistakes 0.2 --seed "$seed" --data-dir "$work/seed$seed" >/dev/null
  saves+=("$work/seed$seed")
done
build/release/knitshop report --from "${saves[@]}" --out "$work/report.html"
no_sandbox=()
[ "$(id -u)" -ne 0 ] || no_sandbox=(--no-sandbox)
chromium --headless --use-angle=swiftshader --enable-unsafe-swiftshader "${no_sandbox[@]}" --hide-scrollbars \
  --user-data-dir="$work/chromium" --window-size=960,3300 --screenshot="$out" "file://$work/report.html" 2>/dev/null
echo "wrote $out"
