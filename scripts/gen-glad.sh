#!/usr/bin/env bash
# Regenerates the committed OpenGL ES 3.0 loader (glad2, Debian's python3-glad) from the Khronos
# registry bundled with the generator: --reproducible keeps it offline and the output stable.
# Only the core API, no extensions: what the drawing backend calls must exist on every phone.
set -euo pipefail
cd "$(dirname "$0")/.."
out=src/platform/render/desktop/gl/glad
command -v glad >/dev/null || bash scripts/install-deps.sh test
# The folder keeps its .clang-format, which leaves the generated code as generated.
rm -rf "$out/include" "$out/src"
glad --api gles2=3.0 --extensions "" --out-path "$out" --reproducible --quiet c
# The header's banner: its API-family line (the one ending in ": gl") in our words.
sed -i 's/^ \* [A-Za-z]*: gl$/ * API family: gl/' "$out/include/glad/gles2.h"
echo "glad: wrote $out"
