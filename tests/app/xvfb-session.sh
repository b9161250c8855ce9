# Sourced by the window tests: a work folder and a virtual X display of their own, both gone at
# exit with the klo the test started (its pid in $pid), and wait_for TEXT SECONDS, which waits
# for klo to print TEXT and fails the test when klo ends first or the time runs out (before
# failing it runs on_timeout, when the test defines one).
# Usage: source xvfb-session.sh FIRST LAST   (the X display numbers to choose from)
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
for n in $(seq "$1" "$2"); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Wall-clock limits grow where programs run slower (KLO_TEST_TIME_SCALE, an emulated CPU).
scale="${KLO_TEST_TIME_SCALE:-1}"
wait_for() {  # wait_for TEXT SECONDS
  for _ in $(seq $(( $2 * scale * 10 ))); do
    grep -q "$1" "$work/out.txt" && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt"; echo "klo ended early"; exit 1; }
    sleep 0.1
  done
  cat "$work/out.txt"
  echo "timed out waiting for: $1"
  if declare -F on_timeout >/dev/null; then on_timeout; fi
  exit 1
}
