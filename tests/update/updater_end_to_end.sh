#!/bin/bash
# attendra-updater in a temporary folder: it waits for a stand-in program to end, swaps in the new
# folder and starts it; a corrupt archive leaves the old folder as it was and starts it again.
# The second argument is a library that, preloaded, stands for a file system without an atomic swap;
# the third the install step's manifest writer.
. "$(dirname "$0")/updater_common.sh"

install_version "$work/app" 2.4.6
echo "kept" > "$work/app/settings-beside.txt"
cmake -DPROGRAM_DIR="$work/app" -P "$write_manifest" >/dev/null
make_version "$work/new/attendra" 2.5.0
tar -czf "$work/download/attendra-2.5.0.tar.gz" -C "$work/new" attendra

# The running program: it ends a moment after the updater starts.
sleep 1 &
running=$!
"$updater" "$work/app/attendra" "$running" "$work/download/attendra-2.5.0.tar.gz" "$work/app/" go true ||
    fail "the updater reported a failure"
kill -0 "$running" 2>/dev/null && fail "the updater did not wait for the program to end"
[ "$(cat "$work/app/version.txt")" = 2.5.0 ] || fail "the folder was not replaced"
[ ! -e "$work/app/settings-beside.txt" ] || fail "the old folder's files are still there"
wait_started
[ "$(cat "$work/started.txt")" = 2.5.0 ] || fail "the new version was not started"
[ -z "$(ls -A "$work" | grep '^\.app\.update')" ] || fail "the unpacked folder was left behind"
grep -q "Installed the update" "$log" || fail "no log line"

# A corrupt archive: nothing changes, and the program starts again.
rm "$work/started.txt"
head -c 100 "$work/download/attendra-2.5.0.tar.gz" > "$work/download/broken.tar.gz"
find "$work/app" -type f -exec sha256sum {} + | sort > "$work/before.txt"
"$updater" "$work/app/attendra" 0 "$work/download/broken.tar.gz" "$work/app/" go true &&
    fail "a corrupt archive was reported installed"
find "$work/app" -type f -exec sha256sum {} + | sort > "$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" || fail "a corrupt archive changed the folder"
wait_started
[ "$(cat "$work/started.txt")" = 2.5.0 ] || fail "the program was not started again"

# An archive with the files at its top, swapped in one step and in two renames: the folder holds
# the new files and nothing of the old version.
make_version "$work/top" 2.6.0
tar -czf "$work/download/top.tar.gz" -C "$work/top" .
for preload in "" "$no_rename_exchange"; do
    rm -rf "$work/app"
    install_version "$work/app" 2.5.0
    LD_PRELOAD=$preload ASAN_OPTIONS=verify_asan_link_order=0 \
        "$updater" --install "$work/download/top.tar.gz" "$work/app/" attendra \
        "$(stat -c %s "$work/download/top.tar.gz")" "$(sha256sum < "$work/download/top.tar.gz" | cut -d' ' -f1)" ||
        fail "an archive with its files at the top was not installed (preload: ${preload:-none})"
    [ "$(ls -A "$work/app" | tr '\n' ' ')" = "attendra attendra.manifest version.txt " ] ||
        fail "the folder holds more than the update (preload: ${preload:-none}): $(ls -A "$work/app")"
    [ "$(cat "$work/app/version.txt")" = 2.6.0 ] || fail "the folder was not replaced (preload: ${preload:-none})"
done
[ -z "$(ls -A "$work" | grep '^\.app\.update')" ] || fail "the unpacked folder was left behind"
# The updater's own manifest lets the next update in.
[ "$(cat "$work/app/attendra.manifest")" = "$(printf 'attendra\nversion.txt')" ] || fail "wrong manifest: $(cat "$work/app/attendra.manifest")"
echo "PASS"
