#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang, ASan + UBSan) and runs each for a bounded time with
# its seed corpus from the fixtures; fails if any target crashes, leaks, hangs or breaks a check.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# The corpus grows across runs in build/fuzz/corpus/; a crashing input is kept in
# build/fuzz/artifacts/<target>/ (reproduce: build/fuzz/<target> <file>). KLO_FUZZ_BUILD_DIR
# chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds]" >&2; exit 2 ;; esac
build="${KLO_FUZZ_BUILD_DIR:-build/fuzz}"
data=tools/sample-backend/data

bash scripts/install-deps.sh fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

# Seeds: what the readers get from the backend, the host program and the cache, and the image
# ids that become the key-value store's keys.
seed() {  # seed TARGET FILE...
  local dir="$build/seeds/$1"
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  local f
  for f in "$@"; do
    cp "$f" "$dir/$(echo "${f#"$data"/}" | tr / _)"
  done
}
seed fuzz_listing "$data"/*/listing.json
seed fuzz_details "$data"/*/matches/*.json
seed fuzz_filter_category "$data"/filters/*.json
seed fuzz_dates fuzz/seeds/dates/*
# The picture seeds include JPEG kinds the demo data lacks and pictures at and over the size
# limit (fuzz/seeds/image, written with the test pictures' JPEG writer and the fault tests' flat
# pictures); the EXIF seeds are orientation blocks in both byte orders.
seed fuzz_image "$data"/flags/* "$data"/photos/* "$data"/filters/icons/* "$data"/filters/overlays/* \
  fuzz/seeds/image/*
seed fuzz_exif fuzz/seeds/exif/*
seed fuzz_script fuzz/seeds/script/*
seed fuzz_key_value_store fuzz/seeds/keyvalue/*
seed fuzz_routing fuzz/seeds/routing/*
seed fuzz_text fuzz/seeds/text/*

declare -A dict=([fuzz_listing]=json [fuzz_details]=json [fuzz_filter_category]=json
  [fuzz_dates]=dates [fuzz_script]=script [fuzz_routing]=routing)
# Without a cap libFuzzer takes the largest seed's size; pictures need room beyond the demo's.
declare -A maxlen=([fuzz_image]=262144)

failed=()
for target in fuzz_listing fuzz_details fuzz_filter_category fuzz_dates fuzz_image fuzz_exif \
  fuzz_script fuzz_key_value_store fuzz_routing fuzz_text; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$artifacts/")
  [ -n "${dict[$target]:-}" ] && args+=(-dict="fuzz/${dict[$target]}.dict")
  [ -n "${maxlen[$target]:-}" ] && args+=(-max_len="${maxlen[$target]}")
  if "$build/$target" "${args[@]}" "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $target ok, ${runs:-?} inputs in ${seconds} s, corpus $(ls "$corpus" | wc -l) files"
  else
    echo "fuzz: $target FAILED (log: $log)"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*check failed|artifact_prefix|Test unit written)" "$log" |
      head -20 || tail -30 "$log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
