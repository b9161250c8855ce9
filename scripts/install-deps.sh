#!/usr/bin/env bash
# Installs the Debian packages one use of the project needs; skips what is there.
# Usage: scripts/install-deps.sh [USE...]   USE: run, test, fuzz, bench, arm64, all (the default)
#   run    build and run klo: the compiler, the libraries it links, and what it loads at run
#          time (fonts, Mesa's GL, GStreamer's plug-ins)
#   test   run, and the test suite with its tools: GoogleTest, a virtual X display, the format
#          and lint checks, the GL loader's generator
#   fuzz   run, and clang with its sanitizer runtimes for the libFuzzer targets
#   bench  run, and Google Benchmark with a virtual X display for the window frames
#   arm64  test, and the arm64 cross build's tools (not part of all)
#        scripts/install-deps.sh --list sysroot   the arm64 sysroot's packages, one a line
set -euo pipefail
build_tools=(build-essential cmake ninja-build pkg-config)
# The libraries klo links and what they load at run time; with test_libraries, also the arm64
# sysroot's packages (scripts/make-sysroot.sh), so this list holds nothing of one machine alone.
libraries=(libcurl4-openssl-dev libsimdjson-dev nlohmann-json3-dev libicu-dev libcpp-httplib-dev libre2-dev
  libpng-dev libturbojpeg0-dev libjpeg62-turbo-dev libsqlite3-dev libexif-dev
  libbullet-dev libglm-dev libsdl2-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev libcli11-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dri libegl-mesa0 libgles2 libglx-mesa0)
fonts=(fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji)
run=("${build_tools[@]}" "${libraries[@]}" "${fonts[@]}")
test_libraries=(libgtest-dev libgmock-dev)
test=("${test_libraries[@]}" xvfb xauth xdotool imagemagick clang-format clang-tidy python3-glad)
fuzz=(clang libclang-rt-14-dev)
bench=(libbenchmark-dev xvfb xauth)
# Debian's cross compiler (not crossbuild-essential-arm64, which would upgrade the build
# machine's perl packages), qemu-user to run the tests, mmdebstrap for the sysroot.
arm64=(g++-aarch64-linux-gnu qemu-user mmdebstrap)

if [ "${1:-}" = "--list" ]; then
  [ "${2:-}" = sysroot ] || { echo "usage: scripts/install-deps.sh --list sysroot" >&2; exit 2; }
  printf '%s\n' "${libraries[@]}" "${test_libraries[@]}"
  exit 0
fi
[ "$#" -eq 0 ] && set -- all
packages=("${run[@]}")
for use in "$@"; do
  case "$use" in
    run) ;;
    test) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    arm64) packages+=("${test[@]}" "${arm64[@]}") ;;
    all) packages+=("${test[@]}" "${fuzz[@]}" "${bench[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [run|test|fuzz|bench|arm64|all]..." >&2; exit 2 ;;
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
