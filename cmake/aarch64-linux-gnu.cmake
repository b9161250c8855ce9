# Cross build for arm64 (aarch64) with Debian's cross compiler against a sysroot made by
# scripts/make-sysroot.sh; built programs and tests run under qemu-user.
#   cmake --preset arm64          (KLO_ARM64_SYSROOT: the sysroot, build/arm64-sysroot there)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT KLO_ARM64_SYSROOT)
  set(KLO_ARM64_SYSROOT $ENV{KLO_ARM64_SYSROOT})
endif()
if(NOT IS_DIRECTORY "${KLO_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "KLO_ARM64_SYSROOT (\"${KLO_ARM64_SYSROOT}\") is not an arm64 sysroot: "
                      "make one with scripts/make-sysroot.sh DIR")
endif()
# try_compile projects read this file again: they get the sysroot from here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KLO_ARM64_SYSROOT)
set(CMAKE_SYSROOT ${KLO_ARM64_SYSROOT})

# Libraries, headers and CMake packages from the sysroot only; programs (pkg-config, bash, the
# tests' tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
  ${CMAKE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)

# Mesa looks for its drivers in /usr/lib/aarch64-linux-gnu/dri, which the emulator does not
# find in the sysroot when the driver is probed by its full path: emulated programs are told the
# sysroot's folder (only they: a native Xvfb beside them keeps its own drivers).
set(KLO_ARM64_DRIVERS ${CMAKE_SYSROOT}/usr/lib/aarch64-linux-gnu/dri)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${CMAKE_SYSROOT}
  -E LIBGL_DRIVERS_PATH=${KLO_ARM64_DRIVERS})
