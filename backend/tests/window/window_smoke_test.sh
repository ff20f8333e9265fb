#!/usr/bin/env bash
# Starts the built program on a virtual display with a window manager, as a user would, and
# checks from a screenshot of the screen that its window is maximised and shows the page.
# Usage: window_smoke_test.sh PATH/TO/ovelle   (leaves window_smoke.png in the current folder)
ovelle=$1
source "$(dirname "$0")/x_session.sh"

XDG_DATA_HOME="$work/data" HOME="$work" "$ovelle" >"$work/ovelle.log" 2>&1 &
pids+=($!)

# GTK also maps a hidden leader window with the same title; the program's window has the role "main".
window=$(find_window ovelle main)
[ -n "$window" ] || fail "no window titled \"ovelle\" appeared"

# The window manager maximises the window a moment after it is mapped.
for _ in $(seq 300); do
  state=$(xprop -id "$window" _NET_WM_STATE)
  geometry=$(xwininfo -id "$window")
  X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
  Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
  WIDTH=$(awk '/Width:/ {print $NF}' <<<"$geometry")
  HEIGHT=$(awk '/Height:/ {print $NF}' <<<"$geometry")
  if [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] &&
    ((WIDTH == 1280 && HEIGHT > 700)); then
    break
  fi
  sleep 0.1
done
[[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
  fail "the window is not maximised: $state"
((WIDTH == 1280 && HEIGHT > 700)) || fail "the maximised window is ${WIDTH}x${HEIGHT} on a 1280x800 screen"

# The page drew once a fair share of the window's pixels differs from its most common colour
# (an empty view is one flat colour). Loading under a software renderer takes a few seconds.
drawn=0
for _ in $(seq 60); do
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/window.png"
  most=$(convert "$work/window.png" -format %c histogram:info:- | awk '{n = $1 + 0; if (n > m) m = n} END {print m + 0}')
  if ((most * 100 < WIDTH * HEIGHT * 99)); then drawn=1; break; fi
  sleep 1
done
cp "$work/screen.png" window_smoke.png
((drawn)) || fail "the window stayed one flat colour (see window_smoke.png)"
if grep -q "did not load" "$work/ovelle.log"; then fail "the page did not load"; fi
echo "window smoke test: a maximised window titled \"ovelle\" shows the page (window_smoke.png)"
