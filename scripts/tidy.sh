#!/usr/bin/env bash
# clang-tidy with the repo's .clang-tidy over every file the default build compiles (the
# generated GL loader aside); fails on any finding. The checks listed there are the ones the
# code is kept clean of. Usage: scripts/tidy.sh [FILE-REGEX...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test >/dev/null
if [ ! -f build/default/compile_commands.json ]; then
  cmake --preset default -DKLO_BUILD_TESTS=ON >/dev/null
fi
[ "$#" -eq 0 ] && set -- '^((?!/glad/).)*$'
run-clang-tidy -p build/default -j "$(nproc)" -quiet "$@"
