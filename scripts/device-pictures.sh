#!/usr/bin/env bash
# The README's pictures of the three screens on a 20:9 phone, an iPhone with a notch and an
# iPad, made by klo from the tour scripts. Usage: scripts/device-pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
klo="${1:-build/default}/app/klo"
for device in android-20x9 iphone-notch ipad; do
    out="docs/images/$device"
    mkdir -p "$out"
    if [[ "$device" == android-* ]]; then
        camera=(--extra SceneName=CameraFilters)
    else
        camera=(--message SceneNavigator.LuanchSceneWithName=CameraFilters)
    fi
    "$klo" --fonts pinned --device "$device" --headless --virtual-time --script docs/tour-stats.script \
        --screenshots "$out" >/dev/null
    "$klo" --fonts pinned --device "$device" "${camera[@]}" --headless --virtual-time \
        --script docs/tour-camfilter.script --screenshots "$out" >/dev/null
    "$klo" --fonts pinned --device "$device" --scene MiniGame --headless --virtual-time \
        --script docs/tour-minigame.script --screenshots "$out" >/dev/null
    # The README shows one picture of each screen.
    find "$out" -name '*.png' ! -name stats-list.png ! -name camfilter-overlay.png \
        ! -name minigame-aim.png -delete
done
