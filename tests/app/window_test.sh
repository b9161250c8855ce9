#!/usr/bin/env bash
# The demo's window opens on a virtual X display and answers a click on a list entry: the click
# selects the first live match, which puts the loading screen up.
set -euo pipefail
klo="$1"
work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

"$klo" --seconds 120 --log "$work/log.txt" >"$work/out.txt" 2>&1 &
pid=$!

wait_for() {  # wait_for TEXT SECONDS
  for _ in $(seq $(( $2 * 10 ))); do
    grep -q "$1" "$work/out.txt" && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt"; echo "klo ended early"; exit 1; }
    sleep 0.1
  done
  cat "$work/out.txt"
  echo "timed out waiting for: $1"
  grep -i "touch" "$work/log.txt" || true
  exit 1
}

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
