#!/usr/bin/env bash
# Frames in a window under Xvfb: klo in real time for 600 frames on each screen (the demo's
# statistics screen, --scene CamFilter, --scene MiniGame), with llvmpipe's default threads and
# with LP_NUM_THREADS=2 on two cores (taskset -c KLO_WINDOW_CORES, 0,1 unless told), and the
# seconds klo took from start to exit, Xvfb's own start left out (target: at most 10.5 s, 60
# frames a second; a screen draws only the frames that change). For the camera filters also
# the test camera's frames (30 a second) delivered against those the window showed (target:
# every one; klo's log says both at its end; those the start-up's first frames miss count). Usage: bench/window-fps.sh [KLO_BINARY];
# KLO_WINDOW_THREADS=default (or 2) measures one thread setting only.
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
    log="$(mktemp)" took="$(mktemp)" klolog="$(mktemp)"
    if ! env "${envs[@]}" xvfb-run -a -s "-screen 0 1200x2000x24" bash -c \
      's=$(date +%s.%N); "$@"; r=$?; e=$(date +%s.%N); echo "$s $e" >"$0"; exit $r' \
      "$took" ${pin[@]+"${pin[@]}"} "$klo" ${args[@]+"${args[@]}"} --frames "$frames" --log "$klolog" \
      >"$log" 2>&1; then
      echo "$screen ($threads threads) failed:"
      tail -20 "$log"
      status=1
    fi
    read -r start end <"$took" || { start=0; end=0; }
    camera="$(sed -n 's/.*window: .*camera frames: \([0-9]*\) delivered, [0-9]* taken, \([0-9]*\) shown.*/\1 \2/p' "$klolog")"
    rm -f "$log" "$took" "$klolog"
    awk -v n="$screen" -v t="$threads" -v s="$start" -v e="$end" -v f="$frames" -v l="$limit" \
      'BEGIN { d = e - s; printf "%-10s %-8s %8.2f %7.1f  %s\n", n, t, d, (d > 0 ? f / d : 0),
               (d > 0 && d <= l ? "met" : "MISSED") }'
    if [[ "$screen" == CamFilter ]]; then
      # The first frame is drawn before its picture is known to change, and not counted.
      read -r delivered camshown <<<"${camera:-0 0}"
      awk -v d="$delivered" -v s="$camshown" 'BEGIN { printf "%-10s camera frames shown / delivered: %d / %d = %.3f  %s\n",
        "", s, d, (d > 0 ? s / d : 0), (d > 0 && s >= d - 1 ? "every one" : d - s " not shown") }'
    fi
  done
done
exit "$status"
