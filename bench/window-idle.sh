#!/usr/bin/env bash
# An idle screen in a window under Xvfb: the cores klo uses (user + system time from
# /proc/PID/stat over 10 s, once the screen has settled) on the statistics list, a finished
# match's detail and a player's enlarged card, each against the same screen drawn every frame
# (--draw-every-frame: what every frame cost before frames were drawn only on change), in one
# run; then the camera filters and the mini-game, which change every frame (the camera's
# pictures, the simulated phone's sway), for comparison. Target: an idle screen under 2 % of a
# core. Usage: bench/window-idle.sh [KLO_BINARY]; KLO_WINDOW_CORES=0,1 confines klo to those
# cores with LP_NUM_THREADS=2.
set -euo pipefail
klo="${1:-build/bench/app/klo}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
detail="2 tap Canvas/DataMenues/FinishedMatches/MatchMenuItem0"
printf '%s\n' "$detail" >"$scratch/detail.script"
printf '%s\n3.3 tap Canvas/DataMenues/MatchDisplay/TeamBDisplay/PlayerCard5\n' "$detail" \
  >"$scratch/card.script"
run=()
if [[ -n "${KLO_WINDOW_CORES:-}" ]]; then
  run=(env LP_NUM_THREADS=2 taskset -c "$KLO_WINDOW_CORES")
fi

# cores SCREEN ARGS...: the cores klo used from 4 s to 14 s of a 16 s run.
cores() {
  xvfb-run -a -s "-screen 0 1200x2000x24" bash -c '
    "$@" --seconds 16 >/dev/null 2>&1 & pid=$!
    sleep 4
    read -r -a a </proc/$pid/stat; t0=$((a[13] + a[14])); s0=$(date +%s.%N)
    sleep 10
    read -r -a a </proc/$pid/stat; t1=$((a[13] + a[14])); s1=$(date +%s.%N)
    wait $pid || true
    awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v s0="$s0" -v s1="$s1" \
      "BEGIN { printf \"%.4f\", d / hz / (s1 - s0) }"' _ \
    ${run[@]+"${run[@]}"} "$klo" --cache-dir "$scratch/cache" "$@"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)${KLO_WINDOW_CORES:+, on cores $KLO_WINDOW_CORES with LP_NUM_THREADS=2}"
printf '%-28s %12s %16s %8s  %s\n' screen "idle cores" "every frame" ratio "target (idle under 0.02)"
status=0
for screen in list detail card; do
  args=()
  [[ "$screen" == list ]] || args=(--script "$scratch/$screen.script")
  idle="$(cores ${args[@]+"${args[@]}"})"
  busy="$(cores ${args[@]+"${args[@]}"} --draw-every-frame)"
  awk -v n="$screen" -v i="$idle" -v b="$busy" 'BEGIN {
    printf "%-28s %12.4f %16.4f %7.3fx  %s\n", n, i, b, (b > 0 ? i / b : 0),
           (i < 0.02 ? "met" : "MISSED") }'
  awk -v i="$idle" 'BEGIN { exit !(i < 0.02) }' || status=1
done
for screen in CamFilter MiniGame; do
  changing="$(cores --scene "$screen")"
  printf '%-28s %12s %16.4f\n' "$screen (changes every frame)" "" "$changing"
done
exit "$status"
