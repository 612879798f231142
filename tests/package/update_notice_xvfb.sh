#!/usr/bin/env bash
# The package's program on a real X server: the daily check finds a newer version at the test
# web service and tells the host, but offers no install: neither a click where the install button
# would be nor Enter downloads anything or starts the updater, and the program runs on.
#   update_notice_xvfb.sh PROGRAM
set -euo pipefail
program=$1
support=$(cd "$(dirname "$0")/../support" && pwd)
work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    python3 "$support/web_service.py" stop "$work/service" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/Documents"

python3 "$support/web_service.py" start "$work/service" >/dev/null
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["main"])' "$work/service/ports.json")
base=https://127.0.0.1:$port/t/package
served=$work/service/t/package
mkdir -p "$served/updates" "$served/files"
head -c 3000 /dev/zero >"$served/files/update.tar.gz"
cat >"$served/updates/attendra.xml" <<XML
<?xml version="1.0"?>
<attendra><Linux><update><target string="0.0.0"/><version string="99.0.0"/>
<file filesize="3000" url="$base/files/update.tar.gz" filename="attendra-99.0.0.tar.gz"/>
</update></Linux></attendra>
XML
# The package's own addresses lead to the vendor: this profile points them at the test service.
mkdir -p "$work/profile"
printf '[Settings]\nServerURL=%s\nUpdateURL=%s\nTrustedCAFile=%s\n' \
    "$base" "$base/updates/attendra.xml" "$work/service/ca.pem" >"$work/profile/Attendra.ini"

source "$support/xvfb.sh"
start_xvfb 1024x768
"$program" --data-dir "$work/profile" &
program_pid=$!
# The check waits for the main window to be the active one; with no window manager, nobody
# hands the focus back once the first start's dialogs are gone.
dismiss_first_start
xdotool windowfocus --sync "$(wait_window "Attendra 2")"
notice=$(wait_window "Attendra Update")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A click where "Install and Relaunch" stands beside "Remind me later" in the offer (left of the
# centre, in the button row) finds nothing; then Enter answers the notice.
sleep 1 # laid out and painted
eval "$(xdotool getwindowgeometry --shell "$notice")"
xdotool mousemove --window "$notice" $((WIDTH / 2 - 100)) $((HEIGHT - 36)) click 1
sleep 1
xdotool search --onlyvisible --name '^Attendra Update$' >/dev/null || fail "a click beside the one button answered the notice"
answer_if_shown "Attendra Update" Return
window_gone "Attendra Update" || fail "Enter did not close the update notice"
sleep 2
grep -q '"path": "/updates/attendra.xml"' "$served/requests.jsonl" || fail "the descriptor was not asked for"
! grep -q '"path": "/files/' "$served/requests.jsonl" || fail "the update was downloaded"
if kill -0 "$program_pid" 2>/dev/null; then
    kill -TERM "$program_pid"
    status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program exited with status $status after SIGTERM"
else
    fail "the program closed after the notice"
fi
program_pid=""
[ "$failures" -eq 0 ] && echo "the update notice offered no install"
exit "$failures"
