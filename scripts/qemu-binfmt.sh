#!/usr/bin/env bash
# Runs COMMAND where arm64 programs start as any program does, so that tests which start the
# programs they built work under emulation: in a private user and mount namespace with a
# binfmt_misc of its own that hands aarch64 programs to qemu-aarch64 (their libraries from
# QEMU_LD_PREFIX, the sysroot). Nothing is registered machine-wide. Needs Linux 6.7 or later.
# Usage: scripts/qemu-binfmt.sh SYSROOT COMMAND...    (exit 125: no namespace binfmt_misc here)
set -euo pipefail
sysroot="$(realpath "$1")"
shift
qemu="$(command -v qemu-aarch64)"
# The aarch64 ELF header, as Debian's qemu-user-binfmt describes it; F opens the emulator now,
# so it serves in every mount namespace below this one.
rule=':klo-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':F'
exec unshare --user --map-root-user --mount -- bash -c '
  rule="$1" sysroot="$2"
  shift 2
  if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
    ! echo "$rule" >/proc/sys/fs/binfmt_misc/register 2>/dev/null; then
    exit 125
  fi
  export QEMU_LD_PREFIX="$sysroot"
  # Mesa'"'"'s drivers for the emulated programs only (a native Xvfb keeps its own).
  export QEMU_SET_ENV="LIBGL_DRIVERS_PATH=$sysroot/usr/lib/aarch64-linux-gnu/dri"
  exec "$@"' bash "$rule" "$sysroot" "$@"
