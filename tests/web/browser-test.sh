#!/usr/bin/env bash
# Runs one browser test file with Node's test runner, or skips (77) when what it needs is missing:
# the built site, Debian's Chromium, or playwright-core from the npm lock (npm ci).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=${KNIT_SITE_DIR:-$here/../../build/web/site}
if [ ! -f "$site/sw.js" ]; then echo "no site at $site: skipped"; exit 77; fi
if [ ! -x /usr/bin/chromium ]; then echo "no /usr/bin/chromium: skipped"; exit 77; fi
if [ ! -d "$here/../../node_modules/playwright-core" ]; then echo "no playwright-core (npm ci): skipped"; exit 77; fi
exec node --test "$1"
