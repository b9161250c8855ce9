#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with; skips what is there.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev libcurl4-openssl-dev libsimdjson-dev nlohmann-json3-dev libicu-dev
  libcpp-httplib-dev libpng-dev libturbojpeg0-dev libjpeg62-turbo-dev libsqlite3-dev
  libbullet-dev libglm-dev libsdl2-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core fonts-noto-core
  fonts-noto-cjk libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev xvfb xauth xdotool
  libre2-dev libexif-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dri libegl-mesa0 libgles2 libglx-mesa0 python3-glad
  imagemagick)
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
