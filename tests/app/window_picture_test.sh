#!/usr/bin/env bash
# What the window shows is the headless picture: klo in a window on a virtual X display, made
# wider than the phone's aspect, writes its screen picture at a script screenshot; the window
# captured at that moment holds the same picture, scaled, upright and centred between black bars.
set -euo pipefail
klo="$1"
source "$(dirname "$0")/xvfb-session.sh" 191 240

echo "$(( 5 * scale )) screenshot screen.png" >"$work/shot.script"
"$klo" --platform android --extra SceneName=MatchStats --extra CompId=demo \
  --script "$work/shot.script" --screenshots "$work" --seconds $(( 30 * scale )) >"$work/out.txt" 2>&1 &
pid=$!

wait_for "app state: MatchListing" 20
wid=$(xdotool search --sync --name '^klo$' | head -1)
xdotool windowsize --sync "$wid" 700 900 || xdotool windowsize "$wid" 700 900
for _ in $(seq $(( 200 * scale ))); do [ -s "$work/screen.png" ] && break; sleep 0.05; done
[ -s "$work/screen.png" ] || { cat "$work/out.txt"; echo "no screenshot"; exit 1; }
import -window "$wid" "$work/window.png"
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window: $WIDTH x $HEIGHT"

# The phone's 1080 x 1920 as large as the window allows, centred.
if (( WIDTH * 1920 <= HEIGHT * 1080 )); then
  w=$WIDTH; h=$(( WIDTH * 1920 / 1080 ))
else
  h=$HEIGHT; w=$(( HEIGHT * 1080 / 1920 ))
fi
x=$(( (WIDTH - w) / 2 )); y=$(( (HEIGHT - h) / 2 ))
(( x >= 20 )) || { echo "the window was not made wider than the phone ($WIDTH x $HEIGHT)"; exit 1; }
# The window draws at its own size, so its edges are sharper than the picture scaled down: both
# are blurred a little, and what counts is what is drawn where.
convert "$work/window.png" -crop "${w}x${h}+${x}+${y}" +repage -blur 0x1.5 "$work/content.png"
convert "$work/screen.png" -resize "${w}x${h}!" -blur 0x1.5 "$work/expected.png"
# Normalised root-mean-square difference, 0 to 1: a few hundredths for the same screen; a
# picture upside down, shifted or stretched differs by 0.3 and more.
# (compare exits 1 whenever the pictures differ at all.)
rmse() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'; }
same=$(rmse "$work/expected.png" "$work/content.png")
convert "$work/expected.png" -flip "$work/flipped.png"
flipped=$(rmse "$work/flipped.png" "$work/content.png")
echo "difference from the headless picture: $same (upside down: $flipped)"
awk -v d="$same" 'BEGIN { exit !(d < 0.06) }' || { echo "the window shows another picture"; exit 1; }
awk -v d="$flipped" 'BEGIN { exit !(d > 0.2) }' || { echo "the check cannot tell a flip"; exit 1; }
# The bars beside the picture are black.
bar=$(convert "$work/window.png" -crop "$(( x - 4 ))x${HEIGHT}+0+0" -format '%[fx:maxima]' info:)
awk -v m="$bar" 'BEGIN { exit !(m < 0.02) }' || { echo "the bars are not black ($bar)"; exit 1; }
echo "the window shows the headless picture"
