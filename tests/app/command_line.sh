#!/usr/bin/env bash
# The command line of the real program, with no display at all: --help and --version answer
# without one; a wrong option or a data folder that cannot be made ends it before any window.
set -euo pipefail
program=$1
expected_version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$("$program" --version) || fail "--version exited with $?"
[ "$version" = "Attendra $expected_version" ] || fail "--version printed '$version'"

help=$("$program" --help) || fail "--help exited with $?"
for option in --help --version --full-screen "--data-dir <DIR>"; do
    grep -qF -- "$option" <<<"$help" || fail "--help does not list $option"
done

# Both end at once, without reaching a window system (there is none here).
expect_refusal() {
    local message=$1; shift
    local output status=0
    output=$(timeout 20 "$program" "$@" 2>&1) || status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$* exited with $status"
    grep -qF -- "$message" <<<"$output" || fail "$* printed: $output"
}
expect_refusal "Unknown option 'no-such-option'" --no-such-option
expect_refusal 'cannot create the data folder "/proc/attendra-profile"' --data-dir /proc/attendra-profile
expect_refusal "Missing value after '--data-dir'" --data-dir

[ "$failures" -eq 0 ] && echo "command line answers as documented"
exit "$failures"
