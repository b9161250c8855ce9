#!/usr/bin/env bash
# Checks the layering by the include lines of a source tree (default: this repository):
#  - src/platform never includes a system folder;
#  - a system folder includes no desktop implementation and, of the headers in <...>, only the
#    C++ standard library's and glm's (the math the platform's interfaces speak);
#  - each platform folder includes, in <...>, only the standard library, glm, the operating
#    system's headers and the outside libraries on its own list below;
#  - the C interface (src/host) includes, in <...>, only the standard library, glm and the C
#    headers its C header needs;
#  - only src/platform, the hosts (app/, src/host), tools/, tests/, bench/ and fuzz/ include a
#    desktop/ header;
#  - an internal/ header is included only from its own folder.
# Prints each offending line and exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

systems='shell|matchdata|matchui|camerafilters|capture|ar|minigame|scenes'
# What every folder of src/ may include in <...>: the C++ standard library (names without a dot
# or a folder) and glm.
everywhere='[a-z_0-9]+|glm/[^>]*'
# The operating system's own headers, for the platform only.
system_headers='unistd\.h|fcntl\.h|sys/[^>]*|dlfcn\.h|link\.h|cxxabi\.h'
# The C standard headers klo_host.h includes, as a C compiler reads it.
c_headers='stddef\.h|stdint\.h|stdbool\.h'
# The outside libraries each platform folder wraps (its desktop/ folder included); a folder not
# listed has none.
declare -A libraries=(
    [audio]='SDL\.h'
    [data]='simdjson\.h|sqlite3\.h|unicode/[^>]*'
    [devices]='gst/[^>]*'
    [net]='curl/[^>]*'
    [physics]='btBulletDynamicsCommon\.h'
    [render]='png\.h|jpeglib\.h|jerror\.h|turbojpeg\.h|libexif/[^>]*|SDL\.h|glad/[^>]*|ft2build\.h|hb\.h|hb-ft\.h|fontconfig/[^>]*|unicode/[^>]*'
    [text]='unicode/[^>]*'
)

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
includes "${system[@]}" | grep -E '#[[:space:]]*include[[:space:]]*<' |
    grep -vE "#[[:space:]]*include[[:space:]]*<($everywhere)>" |
    report "a system folder includes an outside library's header" || true
for folder in $(sources src/platform | sed -E 's|^src/platform/([^/]*)/.*|\1|' | sort -u); do
    allowed="$everywhere|$system_headers${libraries[$folder]:+|${libraries[$folder]}}"
    # glad's generated loader (render/desktop/gl/glad) is that library itself, not a user of one.
    mapfile -t files < <(sources "src/platform/$folder" | grep -v '/glad/' || true)
    includes "${files[@]}" | grep -E '#[[:space:]]*include[[:space:]]*<' |
        grep -vE "#[[:space:]]*include[[:space:]]*<($allowed)>" |
        report "a platform folder includes an outside header that is not on its list" || true
done
includes $(sources src/host) | grep -E '#[[:space:]]*include[[:space:]]*<' |
    grep -vE "#[[:space:]]*include[[:space:]]*<($everywhere|$c_headers)>" |
    report "the C interface includes an outside library's header" || true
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
