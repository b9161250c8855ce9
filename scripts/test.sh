#!/usr/bin/env bash
# Builds and runs every test: the format check, the whole suite in the default build, the whole
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer with a headless demo run under
# LeakSanitizer, and every fuzz target for a short bound. Every step runs even when an earlier
# one fails, so each prints its own summary; the script fails if any step did.
# Usage: scripts/test.sh                           all steps (CI runs these, then the arm64 step)
#        scripts/test.sh default|asan|fuzz|format  one step (default includes the format check)
#        scripts/test.sh arm64                     the suite cross-built for arm64, under qemu-user
# KLO_FUZZ_SECONDS bounds each fuzz target in the full run (default 20); the full minute per
# target is scripts/fuzz.sh 60.
set -uo pipefail
cd "$(dirname "$0")/.."
only="${1:-all}"
case "$only" in all | default | asan | fuzz | format | arm64) ;; *) echo "usage: scripts/test.sh [default|asan|fuzz|format|arm64]" >&2; exit 2 ;; esac

# Every C and C++ file git tracks, as clang-format 14 with the repo's .clang-format writes it
# (the generated GL loader's folder has its own .clang-format that leaves it as generated).
format() {
  bash scripts/install-deps.sh test >/dev/null
  local files
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
  if printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P 8 clang-format --dry-run --Werror; then
    echo "format check: ${#files[@]} files as clang-format writes them"
  else
    echo "format check FAILED: run clang-format -i on the files named above"
    return 1
  fi
}

suite() {  # the ctest suite of a preset
  bash scripts/build.sh "$1" || return 1
  local log="build/$1/ctest-output.log"
  ctest --preset "$1" --output-log "$log" && return 0
  # LeakSanitizer's stop-the-world tracer now and then crashes as a test program exits, after
  # its tests passed ("Tracer caught signal 11"). Only then are the failed tests run once more;
  # any other failure stands, and one that fails again stands too.
  [[ "$1" == asan ]] && grep -q "LeakSanitizer has encountered a fatal error" "$log" || return 1
  echo "LeakSanitizer's tracer crashed at a test program's exit: the failed tests once more"
  ctest --preset "$1" --rerun-failed
}

# The demo as a user starts it (the statistics screen against the embedded sample backend), then
# the camera-filter and mini-game screens, each for 20 seconds of virtual time with its folders
# in a fresh temporary folder; any leak fails the step.
leaks() {
  local folder status=0 scene
  folder="$(mktemp -d)"
  for scene in "" CamFilter MiniGame; do
    if ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
      build/asan/app/klo --headless --virtual-time --seconds 20 ${scene:+--scene "$scene"} \
      --cache-dir "$folder/cache" --data-dir "$folder/data" --pictures-dir "$folder/pictures" \
      >"$folder/klo.out" 2>&1; then
      echo "leak check: klo ${scene:+--scene $scene }ran clean under LeakSanitizer"
    else
      status=1
      cat "$folder/klo.out"
      echo "leak check: klo ${scene:+--scene $scene }FAILED"
    fi
  done
  rm -rf "$folder"
  return "$status"
}

# The arm64 cross build against its sysroot, and its suite under qemu-user where built programs
# start through a binfmt_misc of the run's own (scripts/qemu-binfmt.sh); where the kernel has
# none to give, the tests that start built programs are left out, and the step says so.
# LeakSanitizer does not run under qemu: the leak check is the native asan step's.
arm64_suite() {
  local sysroot="${KLO_ARM64_SYSROOT:-$PWD/build/arm64-sysroot}" status=0
  bash scripts/install-deps.sh arm64 && bash scripts/make-sysroot.sh "$sysroot" &&
    cmake --preset arm64 -DKLO_ARM64_SYSROOT="$sysroot" >/dev/null &&
    cmake --build --preset arm64 -j 4 || return 1
  bash scripts/qemu-binfmt.sh "$sysroot" ctest --preset arm64 || status=$?
  if [ "$status" = 125 ]; then
    echo "arm64: no binfmt_misc of our own here (it needs Linux 6.7 or later): the tests that" \
      "start built programs are SKIPPED (label starts-programs)"
    status=0
    ctest --preset arm64 -LE starts-programs || status=$?
  fi
  return "$status"
}

failed=()
step() {  # step NAME COMMAND...
  local name="$1"
  shift
  echo "=== $name"
  if ! "$@"; then
    failed+=("$name")
  fi
}

[[ "$only" == all || "$only" == default || "$only" == format ]] && step "format check" format
[[ "$only" == all || "$only" == default ]] && step "tests (default build)" suite default
if [[ "$only" == all || "$only" == asan ]]; then
  step "tests (ASan + UBSan)" suite asan
  step "leak check (headless demo)" leaks
fi
[[ "$only" == all || "$only" == fuzz ]] && step "fuzzing" bash scripts/fuzz.sh "${KLO_FUZZ_SECONDS:-20}"
[[ "$only" == arm64 ]] && step "tests (arm64 under qemu-user)" arm64_suite

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all steps passed"
