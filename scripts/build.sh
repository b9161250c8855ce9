#!/usr/bin/env bash
# Installs what is missing, configures and builds everything, tests included.
# Usage: scripts/build.sh [default|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/install-deps.sh test
cmake --preset "$preset" -DKLO_BUILD_TESTS=ON >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
