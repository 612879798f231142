# Sourced by the smoke tests: a fresh home folder for the program, removed on exit, and
# stop_after N, which runs the program, sends SIGTERM after N seconds and prints its exit status.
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
