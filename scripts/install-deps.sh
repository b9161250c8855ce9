#!/usr/bin/env bash
# Installs the Debian packages one use of the project needs; skips what is there.
# Usage: scripts/install-deps.sh [USE...]   USE: run, test, fuzz, bench, all (the default)
#   run    build and run klo: the compiler, the libraries it links, and what it loads at run
#          time (fonts, Mesa's GL, GStreamer's plug-ins)
#   test   run, and the test suite with its tools: GoogleTest, a virtual X display, the format
#          and lint checks, the GL loader's generator
#   fuzz   run, and clang with its sanitizer runtimes for the libFuzzer targets
#   bench  run, and Google Benchmark with a virtual X display for the window frames
set -euo pipefail
run=(build-essential cmake ninja-build pkg-config
  libcurl4-openssl-dev libsimdjson-dev nlohmann-json3-dev libicu-dev libcpp-httplib-dev libre2-dev
  libpng-dev libturbojpeg0-dev libjpeg62-turbo-dev libsqlite3-dev libexif-dev
  libbullet-dev libglm-dev libsdl2-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev libcli11-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dri libegl-mesa0 libgles2 libglx-mesa0
  fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji)
test=(libgtest-dev libgmock-dev xvfb xauth xdotool imagemagick clang-format clang-tidy python3-glad)
fuzz=(clang libclang-rt-14-dev)
bench=(libbenchmark-dev xvfb xauth)

[ "$#" -eq 0 ] && set -- all
packages=("${run[@]}")
for use in "$@"; do
  case "$use" in
    run) ;;
    test) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    all) packages+=("${test[@]}" "${fuzz[@]}" "${bench[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [run|test|fuzz|bench|all]..." >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
