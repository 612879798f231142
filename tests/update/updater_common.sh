# shellcheck shell=bash disable=SC2034
# Sourced by the updater's test scripts. Their arguments: the updater, a library that, preloaded,
# stands for a file system without an atomic swap, and the install step's manifest writer.
# Gives them a temporary folder (removed at the end) with a private download folder, and
# stand-in program folders.
set -u
updater=$1
no_rename_exchange=$2
write_manifest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/download/attendra-updater.log"
fail() { echo "FAIL: $*"; cat "$log" 2>/dev/null; exit 1; }
mkdir -p "$work/download"
chmod 700 "$work/download"

# A program folder whose program writes its version to started.txt.
make_version() { # folder version
    mkdir -p "$1"
    printf '#!/bin/sh\necho %s >> "%s/started.txt"\n' "$2" "$work" > "$1/attendra"
    chmod 755 "$1/attendra"
    echo "$2" > "$1/version.txt"
}

# An installed program folder: its manifest lists what it holds.
install_version() { # folder version
    make_version "$1" "$2"
    cmake -DPROGRAM_DIR="$1" -P "$write_manifest" >/dev/null
}

# Gives a started program five seconds to write started.txt.
wait_started() {
    for _ in $(seq 50); do [ -s "$work/started.txt" ] && break; sleep 0.1; done
}
