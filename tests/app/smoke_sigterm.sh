#!/usr/bin/env bash
# Starts the real program on a fresh home folder, stops it with SIGTERM as a desktop shutdown
# would, and checks that it closed cleanly and left its data and settings files behind.
set -euo pipefail
source "$(dirname "$0")/smoke_home.sh"

status=$(stop_after 3)
if [ "$status" -ne 0 ]; then
    echo "program exited with status $status after SIGTERM"
    exit 1
fi
for file in Events.cds Invitations.cds Attendance.cds AgentData.cds Attendra.ini; do
    if [ ! -s "$data/$file" ]; then
        echo "missing after close: $data/$file"
        ls -la "$data" || true
        exit 1
    fi
done
echo "closed cleanly and saved"
