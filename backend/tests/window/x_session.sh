# Sourced by the window scripts: a virtual display with a window manager, torn down on exit,
# and helpers to find windows on it. Defines: work (a temporary folder), pids, fail, start,
# find_window.
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$(basename "$0"): $*" >&2
  [ -f "$work/ovelle.log" ] && cat "$work/ovelle.log" >&2
  exit 1
}

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 30 -u "$display_fd" number || fail "Xvfb did not start"
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
pids+=($!)
# A window mapped before the window manager runs is never maximised: wait until it announces itself.
for _ in $(seq 300); do
  wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)
  [[ $wm == *"window id"* ]] && break
  sleep 0.1
done
[[ $wm == *"window id"* ]] || fail "openbox did not start"

# find_window TITLE [ROLE]: waits up to a minute for a mapped window with that exact title
# (and role); prints its id, or nothing.
find_window() {
  local title=$1 role=${2:-} id found
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true); do
      found=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null || true)
      if [ -z "$role" ] || [[ $found == *"\"$role\""* ]]; then
        echo "$id"
        return
      fi
    done
    sleep 0.1
  done
}
