#!/usr/bin/env bash
# Builds and runs the desktop host program; arguments go to klo (see klo --help). Without
# arguments it is the demo: in a window where there is a display, else the tour of every screen
# headless, with its screenshots in out/tour.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default >&2
if [ "$#" -eq 0 ]; then
    set -- --screenshots out/tour
fi
exec build/default/app/klo "$@"
