#!/usr/bin/env bash
# Builds and runs the desktop host program; arguments go to klo (see klo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default >&2
exec build/default/app/klo "$@"
