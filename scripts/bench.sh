#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench, -DKLO_BUILD_BENCH=ON) and runs them all; each
# prints its figures, then its comparisons with the targets; then klo's frames in a window under
# Xvfb (bench/window-fps.sh) and an idle screen's cores there (bench/window-idle.sh). Extra arguments go to every
# benchmark program (for example --benchmark_repetitions=5 or --benchmark_filter=png).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KLO_BENCH_BUILD_DIR:-build/bench}"
bash scripts/install-deps.sh bench
# -O2 as the arm64 build: g++ 12 at -O3 sees a false overlap in a std::string copy (-Wrestrict).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKLO_BUILD_BENCH=ON \
  -DKLO_BUILD_TESTS=OFF >/dev/null
if ! cmake --build "$build" -j "$(nproc)" --target klo_bench_json klo_bench_png klo_bench_load \
  klo_bench_frame klo_bench_camera klo_bench_sound klo_bench_gl klo_bench_draw klo_bench_catalogue klo_bench_requests klo \
  >"$build/build.log" 2>&1; then
  tail -50 "$build/build.log"
  exit 1
fi
echo "$(uname -m), $(nproc) cores: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
for bench in json png load frame camera sound gl draw catalogue requests; do
  echo
  echo "== klo_bench_$bench"
  "$build/bench/klo_bench_$bench" "$@"
done
echo
echo "== klo in a window under Xvfb, 600 frames"
bash bench/window-fps.sh "$build/app/klo"
echo
echo "== klo in a window under Xvfb: an idle screen's cores against the same screen drawn every frame"
bash bench/window-idle.sh "$build/app/klo"
