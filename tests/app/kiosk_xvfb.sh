#!/usr/bin/env bash
# The real program on a real X server without a window manager, as a kiosk account runs it:
# --full-screen covers the whole screen from the start, and --data-dir keeps the data files and
# the settings in the named folder, leaving the documents folder alone.
set -euo pipefail
program=$1
work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/Documents"
source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1024x768

# A relative folder that does not exist yet, two levels deep.
cd "$work"
"$program" --full-screen --data-dir profiles/door-2 &
program_pid=$!
window=$(wait_window "Attendra 2")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
geometry() {
    xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p;s/.*Geometry: //p' | tr '\n' ' '
}
# The geometry settles once the window is mapped: poll for it.
settles_at() {
    for _ in $(seq 50); do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
full="0,0 1024x768 "
settles_at "$full" || fail "the full-screen window is at '$(geometry)', not $full"

# Ctrl+F leaves full screen and comes back, with no window manager to help either way.
dismiss_first_start
xdotool windowfocus --sync "$window" key ctrl+f
for _ in $(seq 50); do [ "$(geometry)" != "$full" ] && break; sleep 0.2; done
[ "$(geometry)" != "$full" ] || fail "Ctrl+F left the window covering the screen"
xdotool windowfocus --sync "$window" key ctrl+f
settles_at "$full" || fail "the second Ctrl+F left the window at '$(geometry)'"

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program exited with status $status after SIGTERM"
for file in Events.cds Invitations.cds Attendance.cds AgentData.cds Attendra.ini; do
    [ -s "$work/profiles/door-2/$file" ] || fail "$file is not in the --data-dir folder"
done
[ ! -e "$HOME/Documents/Attendra" ] || fail "the documents folder was used: $(ls "$HOME/Documents/Attendra")"
[ "$failures" -eq 0 ] && echo "full screen at start, every file in the --data-dir folder"
exit "$failures"
