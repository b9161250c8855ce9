#!/usr/bin/env bash
# The layering checker on small trees of one file each: every forbidden include is reported with
# its rule, every allowed one passes.
set -uo pipefail
checker=$1
failures=0

run_case() {  # expected (pass|rule text), file, include line
    local expected=$1 file=$2 line=$3 tree out rc
    tree=$(mktemp -d)
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/$file"
    out=$(bash "$checker" "$tree" 2>&1)
    rc=$?
    rm -rf "$tree"
    if [ "$expected" = pass ]; then
        [ $rc -eq 0 ] || { echo "FAIL: $file: $line was rejected: $out"; failures=$((failures + 1)); }
    elif [ $rc -eq 0 ] || ! grep -qF "$expected" <<<"$out"; then
        echo "FAIL: $file: $line: expected \"$expected\", got (rc $rc): $out"
        failures=$((failures + 1))
    fi
}

system="a system folder includes an outside library's header"
desktop_only="only the platform, the hosts, tools, tests, benchmarks and fuzz targets include a desktop/ header"
run_case "the platform includes a system folder" src/platform/net/A.cpp '#include "shell/SceneConfig.h"'
run_case "the platform includes a system folder" src/platform/devices/desktop/A.h '#include "matchui/PlayerCard.h"'
run_case "a system folder includes a desktop implementation" src/capture/A.cpp '#include "platform/devices/desktop/DesktopGallery.h"'
run_case "$desktop_only" src/scenes/A.cpp '#include "platform/render/desktop/DesktopRenderer.h"'
run_case "$desktop_only" src/A.cpp '#include "platform/audio/desktop/SdlSoundOutput.h"'
for header in '<SDL.h>' '<SDL_ttf.h>' '<GL/gl.h>' '<EGL/egl.h>' '<glad/gl.h>' '<curl/curl.h>' \
    '<sqlite3.h>' '<btBulletDynamicsCommon.h>' '<png.h>' '<jpeglib.h>' '<turbojpeg.h>' \
    '<simdjson.h>' '<unicode/locid.h>' '<httplib.h>' '<gst/gst.h>' '<glib.h>' '<hb.h>' \
    '<harfbuzz/hb.h>' '<ft2build.h>' '<fontconfig/fontconfig.h>' '<re2/re2.h>'; do
    run_case "$system" src/minigame/A.cpp "#include $header"
done
# An allow-list: a header-only library is as foreign as a linked one.
for header in '<nlohmann/json.hpp>' '<CLI/CLI.hpp>' '<boost/optional.hpp>' '<unistd.h>'; do
    run_case "$system" src/shell/A.h "#include $header"
done
platform="a platform folder includes an outside header that is not on its list"
run_case "$platform" src/platform/ui/A.cpp '#include <nlohmann/json.hpp>'
run_case "$platform" src/platform/net/A.cpp '#include <sqlite3.h>'
run_case "$platform" src/platform/engine/A.h '#include <curl/curl.h>'
run_case "$platform" src/platform/audio/desktop/A.cpp '#include <gst/gst.h>'
run_case pass src/platform/data/A.cpp '#include <sqlite3.h>'
run_case pass src/platform/net/A.h '#include <curl/curl.h>'
run_case pass src/platform/render/desktop/A.cpp '#include <SDL.h>'
run_case pass src/platform/render/desktop/gl/glad/include/glad/A.h '#include <KHR/khrplatform.h>'
run_case pass src/platform/audio/A.cpp '#include <unistd.h>'
run_case pass src/platform/engine/A.h '#include <glm/gtc/quaternion.hpp>'
run_case pass src/minigame/A.cpp '#include <unordered_map>'
run_case pass tools/A.cpp '#include <nlohmann/json.hpp>'
run_case "an internal/ header is included from outside its folder" src/matchdata/A.cpp '#include "platform/net/internal/HttpClientCore.h"'
run_case pass src/platform/net/A.cpp '#include "platform/net/internal/HttpClientCore.h"'
run_case pass src/platform/devices/A.cpp '#include "platform/render/Texture.h"'
run_case pass src/shell/A.cpp '#include "platform/devices/Gallery.h"'
run_case pass src/host/A.cpp '#include "platform/devices/desktop/DesktopGallery.h"'
host="the C interface includes an outside library's header"
run_case "$host" src/host/A.cpp '#include <SDL.h>'
run_case "$host" src/host/A.h '#include <nlohmann/json.hpp>'
run_case pass src/host/A.h '#include <stdint.h>'
run_case pass src/host/A.cpp '#include <mutex>'
run_case pass src/minigame/A.cpp '#include <glm/glm.hpp>'
run_case pass app/A.cpp '#include "platform/devices/desktop/DesktopGallery.h"'
run_case pass tests/ar/A.cpp '#include "platform/devices/desktop/ArSimulation.h"'
run_case pass bench/A.cpp '#include "platform/devices/desktop/GstCamera.h"'
run_case pass fuzz/A.cpp '#include "platform/render/desktop/TextDraw.h"'

[ $failures -eq 0 ] || exit 1
