#!/usr/bin/env bash
# Makes the arm64 sysroot the cross build compiles and links against, and its tests run in
# under qemu-user: the libraries of scripts/install-deps.sh (their arm64 packages) with the C and
# C++ development files, extracted by mmdebstrap without running any package's scripts.
# Usage: scripts/make-sysroot.sh DIR   (kept while the package list is unchanged)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:?usage: scripts/make-sysroot.sh DIR}"
mapfile -t libraries < <(bash scripts/install-deps.sh --list sysroot)
packages=(libc6-dev libstdc++-12-dev "${libraries[@]}")
stamp="$(printf '%s\n' bookworm arm64 "${packages[@]}" | sha256sum | cut -d' ' -f1)"
if [ -f "$dir/.klo-sysroot" ] && [ "$(cat "$dir/.klo-sysroot")" = "$stamp" ]; then
  exit 0
fi
rm -rf "$dir" "$dir.partial"
mkdir -p "$(dirname "$dir")"
echo "making the arm64 sysroot in $dir"
mmdebstrap --quiet --variant=extract --architectures=arm64 \
  --include="$(IFS=,; echo "${packages[*]}")" bookworm "$dir.partial"
# Some development links are absolute (libz.so -> /lib/aarch64-linux-gnu/libz.so.1): inside
# the sysroot they would name the build machine's files. Each becomes relative to its folder.
find "$dir.partial/usr/lib" "$dir.partial/lib" -type l -lname '/*' -print0 2>/dev/null |
  while IFS= read -r -d '' link; do
    ln -sfr "$dir.partial$(readlink "$link")" "$link"
  done
echo "$stamp" >"$dir.partial/.klo-sysroot"
mv "$dir.partial" "$dir"
