#!/usr/bin/env bash
# Checks the layering by the include lines of a source tree (default: this repository):
#  - src/platform never includes a system folder;
#  - a system folder includes no desktop implementation and no outside library's header;
#  - only src/platform, the hosts (app/, src/host), tools/, tests/, bench/ and fuzz/ include a
#    desktop/ header;
#  - an internal/ header is included only from its own folder.
# Prints each offending line and exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

systems='shell|matchdata|matchui|camerafilters|capture|ar|minigame|scenes'
outside='SDL[^/]*\.h|SDL2/|GL/|GLES[0-9]*/|EGL/|KHR/|glad/|curl/|sqlite3\.h|btBullet|bullet/|BulletCollision/|BulletDynamics/|LinearMath/|png\.h|pngconf\.h|jpeglib\.h|jerror\.h|turbojpeg\.h|simdjson|unicode/|httplib\.h|gst/|glib\.h|glib/|glib-object\.h|gio/|hb\.h|hb-[^/]*\.h|harfbuzz/|fontconfig/|ft2build\.h|freetype/|re2/|libexif/'

report() {  # rule; the offending lines come on stdin
    sed -E "s|\$|  <- $1|"
}
sources() { find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) 2>/dev/null; }
includes() {  # files...
    [ $# -gt 0 ] || return 0
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" || true
}

check() {
mapfile -t platform < <(sources src/platform)
mapfile -t system < <(for d in ${systems//|/ }; do sources "src/$d"; done)
mapfile -t others < <(sources src bench fuzz app tools tests | grep -vE '^(src/platform|src/host|app|tools|tests|bench|fuzz)/' || true)

includes "${platform[@]}" | grep -E "#[[:space:]]*include[[:space:]]*\"($systems)/" |
    report "the platform includes a system folder" || true
includes "${system[@]}" | grep -E '#[[:space:]]*include[[:space:]]*"[^"]*desktop/' |
    report "a system folder includes a desktop implementation" || true
includes "${system[@]}" | grep -E "#[[:space:]]*include[[:space:]]*[<\"]($outside)" |
    report "a system folder includes an outside library's header" || true
includes "${others[@]}" | grep -E '#[[:space:]]*include[[:space:]]*"[^"]*desktop/' |
    report "only the platform, the hosts, tools, tests, benchmarks and fuzz targets include a desktop/ header" || true
includes $(sources src app tools tests bench fuzz) |
    grep -E '#[[:space:]]*include[[:space:]]*"[^"]*/internal/' |
    while IFS= read -r line; do
        file=${line%%:*}
        inc=$(sed -E 's/.*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
        owner=src/${inc%%/internal/*}
        case "$file" in "$owner"/*) ;; *) echo "$line" ;; esac
    done | report "an internal/ header is included from outside its folder" || true
}

found=$(check)
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
