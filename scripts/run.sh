#!/usr/bin/env bash
# Builds and runs the desktop host program; arguments go to klo (see klo --help). Without
# arguments it is the demo: in a window where there is a display, else the tour of every screen
# headless, with its screenshots in out/tour. It installs and builds only what klo needs: a
# build folder it configures itself leaves the tests out (scripts/build.sh adds them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run >&2
if [ ! -f build/default/CMakeCache.txt ]; then
    cmake --preset default -DKLO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build --preset default -j "$(nproc)" --target klo >&2
if [ "$#" -eq 0 ]; then
    set -- --screenshots out/tour
fi
exec build/default/app/klo "$@"
