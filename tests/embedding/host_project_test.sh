#!/usr/bin/env bash
# Builds the host project in host-project/ with klo brought in one way, runs its test, and
# checks that klo left the host's own files and flags alone.
# Usage: host_project_test.sh subdirectory|package KLO_SOURCE KLO_BUILD WORK [host cmake args...]
#   subdirectory: add_subdirectory of KLO_SOURCE, without the desktop implementations
#   package:      find_package(klo) of KLO_BUILD installed into WORK/prefix
# KLO_EMULATOR runs klo's installed program where it is built for another CPU.
set -euo pipefail
mode="$1" source="$2" build="$3" work="$4"
shift 4
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
host="$work/host"
args=(-G Ninja -S "$source/tests/embedding/host-project" -B "$host" -DHOST_KLO="$mode" "$@")
case "$mode" in
  subdirectory) args+=(-DKLO_SOURCE="$source" -DKLO_BUILD_DESKTOP=OFF) ;;
  package)
    prefix="$work/prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install"
    for file in include/klo/platform/engine/Engine.h include/klo/platform/engine/Version.h \
      include/klo/scenes/Scenes.h lib/cmake/klo/klo-config.cmake \
      lib/cmake/klo/klo-config-version.cmake share/klo/sounds/goal_cheering.wav \
      share/klo/tours/tour-stats.script share/klo/sample-data/demo/listing.json \
      share/doc/klo/CHANGELOG.md bin/klo; do
      [ -e "$prefix/$file" ] || fail "the installation has no $file"
    done
    # No link back into the source or build tree: the installation stands on its own.
    if find "$prefix" -type l | grep -q .; then
      fail "the installation holds links: $(find "$prefix" -type l | head -3)"
    fi
    version="$(${KLO_EMULATOR:-} "$prefix/bin/klo" --version)"
    echo "installed: $version"
    [[ "$version" =~ ^klo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "klo --version said \"$version\""
    # klo_DIR too: a cross build looks for packages inside its sysroot only.
    args+=(-DCMAKE_PREFIX_PATH="$prefix" -Dklo_DIR="$prefix/lib/cmake/klo")
    ;;
  *) fail "mode $mode: expected subdirectory or package" ;;
esac
cmake "${args[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$host" -j 8 --target host_program >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "the host's build"; }

[ -f "$host/include/host/HostConfig.h" ] || fail "the host's include/host/HostConfig.h is gone"
if [ "$mode" = subdirectory ]; then
  [ -d "$host/klo/include" ] || fail "klo's include views are not in klo's own build folder"
  if ls "$host/include" | grep -qv '^host$'; then
    fail "klo wrote into the host's include folder: $(ls "$host/include")"
  fi
fi
# The host's program compiles with the host's flags alone.
command="$(grep -F '"command"' "$host/compile_commands.json" | grep -F host_program.cpp)" ||
  fail "no compile command for host_program.cpp"
for flag in -Werror -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast; do
  if grep -qE -- "(^| )$flag( |$)" <<<"${command//\"/ }"; then
    fail "klo's $flag reached the host's code: $command"
  fi
done
# The host's tests are its own, and pass.
tests="$(ctest --test-dir "$host" -N | sed -n 's/^Total Tests: //p')"
[ "$tests" = 1 ] || fail "the host's project has $tests tests, not its own 1: $(ctest --test-dir "$host" -N)"
ctest --test-dir "$host" --output-on-failure || fail "the host's test"
echo "the host project builds with klo by $mode and keeps its own files and flags"
