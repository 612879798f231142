#!/usr/bin/env bash
# Starts the real program on a fresh home folder, stops it with SIGTERM as a desktop shutdown
# would, and checks that it closed cleanly and left its data and settings files behind.
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen
mkdir -p "$home/Documents"

"$program" &
pid=$!
sleep 3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "program exited with status $status after SIGTERM"
    exit 1
fi
data="$home/Documents/Attendra"
for file in Events.cds Invitations.cds Attendance.cds AgentData.cds Attendra.ini; do
    if [ ! -s "$data/$file" ]; then
        echo "missing after close: $data/$file"
        ls -la "$data" || true
        exit 1
    fi
done
echo "closed cleanly and saved"
