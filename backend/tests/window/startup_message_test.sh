#!/usr/bin/env bash
# Start-up problems with a display: the "Startup Error" message box, then the normal start or
# the fatal exit. Usage: startup_message_test.sh PATH/TO/ovelle   (leaves a screenshot of each
# box, startup_message_*.png, in the current folder)
ovelle=$1
source "$(dirname "$0")/x_session.sh"

close_message_box() {
  local box
  box=$(find_window "Startup Error")
  [ -n "$box" ] || fail "no \"Startup Error\" message box appeared ($1)"
  import -window root "startup_message_$2.png"
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
}

# A file against the naming rule: the box, then the window, and the file is gone.
snapshots="$work/data/dev.ovelle.app/tempsnapshot"
mkdir -p "$snapshots"
touch "$snapshots/stray"
XDG_DATA_HOME="$work/data" HOME="$work" "$ovelle" >"$work/ovelle.log" 2>&1 &
pids+=($!)
close_message_box "swept file" swept
[ -n "$(find_window ovelle main)" ] || fail "no window after the message box was closed"
[ ! -e "$snapshots/stray" ] || fail "the stray file was not removed"
kill "${pids[-1]}"

# No data folder: the box, then the process ends with a failure and never opens its window.
env -u XDG_DATA_HOME -u HOME "$ovelle" >"$work/ovelle.log" 2>&1 &
fatal=$!
pids+=($fatal)
close_message_box "no data folder" fatal
status=0
wait "$fatal" || status=$?
((status != 0)) || fail "the program went on without a data folder"
grep -q "error while setting up the application" "$work/ovelle.log" || fail "no fatal error text"
[ -z "$(xdotool search --name '^ovelle$' 2>/dev/null || true)" ] || fail "a window remained"
echo "startup message test: the box shows, then the window opens or the program ends"
