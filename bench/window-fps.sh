#!/usr/bin/env bash
# Frames in a window under Xvfb: klo in real time for 600 frames on each screen (the demo's
# statistics screen, --scene CamFilter, --scene MiniGame), with llvmpipe's default threads and
# with LP_NUM_THREADS=2 on two cores (taskset -c KLO_WINDOW_CORES, 0,1 unless told), and the
# seconds klo took from start to exit, Xvfb's own start left out (target: at most 10.5 s, 60
# frames a second; a screen draws only the frames that change). Usage: bench/window-fps.sh
# [KLO_BINARY]; KLO_WINDOW_THREADS=default (or 2) measures one thread setting only.
set -euo pipefail
klo="${1:-build/bench/app/klo}"
frames=600
limit=10.5
printf '%-10s %-8s %8s %7s  %s\n' screen threads seconds fps "target (at most $limit s)"
status=0
for threads in ${KLO_WINDOW_THREADS:-default 2}; do
  for screen in demo CamFilter MiniGame; do
    args=()
    [[ "$screen" == demo ]] || args=(--scene "$screen")
    envs=(-u LP_NUM_THREADS)
    pin=()
    if [[ "$threads" != default ]]; then
      envs=(LP_NUM_THREADS="$threads")
      pin=(taskset -c "${KLO_WINDOW_CORES:-0,1}")
    fi
    log="$(mktemp)" took="$(mktemp)"
    if ! env "${envs[@]}" xvfb-run -a -s "-screen 0 1200x2000x24" bash -c \
      's=$(date +%s.%N); "$@"; r=$?; e=$(date +%s.%N); echo "$s $e" >"$0"; exit $r' \
      "$took" ${pin[@]+"${pin[@]}"} "$klo" ${args[@]+"${args[@]}"} --frames "$frames" >"$log" 2>&1; then
      echo "$screen ($threads threads) failed:"
      tail -20 "$log"
      status=1
    fi
    read -r start end <"$took" || { start=0; end=0; }
    rm -f "$log" "$took"
    awk -v n="$screen" -v t="$threads" -v s="$start" -v e="$end" -v f="$frames" -v l="$limit" \
      'BEGIN { d = e - s; printf "%-10s %-8s %8.2f %7.1f  %s\n", n, t, d, (d > 0 ? f / d : 0),
               (d > 0 && d <= l ? "met" : "MISSED") }'
  done
done
exit "$status"
