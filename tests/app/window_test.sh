#!/usr/bin/env bash
# The demo's window opens on a virtual X display and answers a click on a list entry: the click
# selects the first live match, which puts the loading screen up.
set -euo pipefail
klo="$1"
source "$(dirname "$0")/xvfb-session.sh" 91 140
on_timeout() { grep -i "touch" "$work/log.txt" || true; }

"$klo" --seconds $(( 120 * scale )) --log "$work/log.txt" >"$work/out.txt" 2>&1 &
pid=$!

wait_for "app state: MatchListing" 60
grep -q "running headless" "$work/out.txt" && { echo "klo did not open a window"; exit 1; }
wid=$(xdotool search --sync --name '^klo$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The first live entry's centre: (540, 1590) on the 1080 x 1920 screen, origin bottom left.
x=$(( 540 * WIDTH / 1080 ))
y=$(( (1920 - 1590) * HEIGHT / 1920 ))
xdotool mousemove --window "$wid" "$x" "$y" click 1
wait_for "app state: LoadingScreen" 20
echo "the click on the list entry was answered"
