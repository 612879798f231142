#!/usr/bin/env bash
# A shutdown while the start-up recovery question is open answers it like Cancel: the program
# ends with a failure code of its own, every file it opened is closed cleanly and nothing is
# written.
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen
mkdir -p "$home/Documents"
data="$home/Documents/Attendra"

stop_after() {
    "$program" &
    local pid=$!
    sleep "$1"
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    echo "$status"
}

# A first run leaves the four data files.
[ "$(stop_after 3)" -eq 0 ] || { echo "first run did not end cleanly"; exit 1; }
echo "this is not a database file, but it is long enough to have a header" > "$data/Attendance.cds"
before=$(cd "$data" && sha256sum Events.cds Invitations.cds Attendance.cds)

status=$(stop_after 3)
if [ "$status" -ne 1 ]; then
    echo "expected exit status 1 after SIGTERM during the recovery question, got $status"
    exit 1
fi
leftovers=$(find "$data" -name '*-wal' -o -name '*-shm')
if [ -n "$leftovers" ]; then
    echo "left behind: $leftovers"
    exit 1
fi
after=$(cd "$data" && sha256sum Events.cds Invitations.cds Attendance.cds)
[ "$before" = "$after" ] || { echo "data files changed"; exit 1; }
echo "recovery question cancelled by SIGTERM, files closed cleanly"
