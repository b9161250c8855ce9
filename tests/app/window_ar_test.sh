#!/usr/bin/env bash
# The mini-game in a window on a virtual X display: the console names the phone's controls once
# the AR view shows, a held W walks the phone forward and a right-button drag turns it right; the
# dump at the end has its pose.
set -euo pipefail
klo="$1"
source "$(dirname "$0")/xvfb-session.sh" 141 190

"$klo" --scene MiniGame --platform android --seconds 120 --dump "$work/end.json" \
  >"$work/out.txt" 2>&1 &
pid=$!

wait_for "the phone: W/A/S/D or the arrow keys walk" 60
[ "$(grep -c "the phone: W/A/S/D" "$work/out.txt")" = 1 ] || { echo "said more than once"; exit 1; }
wid=$(xdotool search --sync --name '^klo$' | head -1)
xdotool windowfocus --sync "$wid" || true
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool keydown --window "$wid" w
sleep 1
xdotool keyup --window "$wid" w
xdotool mousemove --window "$wid" $(( WIDTH / 2 )) $(( HEIGHT / 2 ))
xdotool mousedown --window "$wid" 3
for step in $(seq 10); do
  xdotool mousemove --window "$wid" $(( WIDTH / 2 + step * 8 )) $(( HEIGHT / 2 ))
  sleep 0.05
done
xdotool mouseup --window "$wid" 3
sleep 0.5
kill -INT "$pid"
wait "$pid" || { cat "$work/out.txt"; echo "klo failed"; exit 1; }
pid=""
python3 - "$work/end.json" <<'PY'
import json, sys
device = json.load(open(sys.argv[1]))["device"]
print("device:", device)
x, y, z = device["position"]
assert z > 0.2, "the held W walked the phone forward"
assert device["yawRight"] > 5, "the right-button drag turned the phone right"
assert 1.2 < y < 1.6, "no Q or E: the same height"
PY
echo "the phone walked and turned"
