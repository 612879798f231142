#!/bin/bash
# attendra-updater refuses what is not Attendra's own installed folder, and what was not vouched
# for, and leaves the folder byte-identical; its administrator step unpacks without owners or
# special bits and logs only where only root writes; a failed swap puts the old folder back.
# Arguments: the updater, the preload library of updater_end_to_end.sh, the manifest writer.
. "$(dirname "$0")/updater_common.sh"

# Everything a folder holds: names, kinds, modes, owners, links and contents.
fingerprint() {
    (cd "$1" && find . -printf '%p %y %m %U %l\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
sha() { sha256sum < "$1" | cut -d' ' -f1; }

install_version "$work/new" 2.5.0
tar -czf "$work/download/update.tar.gz" -C "$work/new" .
archive="$work/download/update.tar.gz"
size=$(stat -c %s "$archive")
digest=$(sha "$archive")

# Folders the user step must refuse: each is left as it was, the reason is logged and the
# program it ran is started again.
refuse_folder() { # name, then commands that spoil "$work/app"
    local name=$1
    shift
    rm -rf "$work/app" "$work/started.txt" "$log"
    install_version "$work/app" 2.4.6
    "$@"
    local before
    before=$(fingerprint "$work/app")
    "$updater" "$work/app/attendra" 0 "$archive" "$work/app/" go true && fail "$name: reported installed"
    [ "$before" = "$(fingerprint "$work/app")" ] || fail "$name: the folder changed"
    grep -q "nothing was changed" "$log" || fail "$name: no reason logged"
    wait_started
    [ "$(cat "$work/started.txt")" = 2.4.6 ] || fail "$name: the program was not started again"
}
refuse_folder "one extra file" touch "$work/app/notes.txt"
refuse_folder "an extra hidden folder" mkdir "$work/app/.ssh"
refuse_folder "no manifest" rm "$work/app/attendra.manifest"
refuse_folder "a build tree" touch "$work/CMakeCache.txt"
rm "$work/CMakeCache.txt"
grep -q "is a build tree" "$log" || fail "a build tree was not named as such"

# The administrator step checks its copy against the size and sha256 on its command line.
refuse_install() { # name archive size sha256
    rm -rf "$work/app"
    install_version "$work/app" 2.4.6
    local before
    before=$(fingerprint "$work/app")
    "$updater" --install "$2" "$work/app/" attendra "$3" "$4" 2>"$work/stderr" && fail "$1: reported installed"
    [ "$before" = "$(fingerprint "$work/app")" ] || fail "$1: the folder changed"
    [ -z "$(ls -A "$work" | grep '^\.app\.update')" ] || fail "$1: the copy was left behind"
}
refuse_install "wrong sha256" "$archive" "$size" "$(echo other | sha256sum | cut -d' ' -f1)"
grep -q "not the one checked" "$work/stderr" || fail "a wrong sha256 was not named"
refuse_install "wrong size" "$archive" $((size - 1)) "$digest"
ln -s "$archive" "$work/download/link.tar.gz"
refuse_install "an archive through a link" "$work/download/link.tar.gz" "$size" "$digest"

# Owners, set-user-ID, set-group-ID and sticky bits in the archive are not kept, and nothing is
# writable by others; the log beside the archive (here a link to another file) is never touched.
rm -rf "$work/special" && install_version "$work/special" 2.6.0
cp "$work/special/attendra" "$work/special/helper" && chmod 4777 "$work/special/helper"
mkdir "$work/special/shared" && chmod 3777 "$work/special/shared"
cmake -DPROGRAM_DIR="$work/special" -P "$write_manifest" >/dev/null
tar -czf "$work/download/special.tar.gz" --owner=4321 --group=4321 -C "$work/special" .
echo "untouched" > "$work/victim"
ln -sf "$work/victim" "$log"
rm -rf "$work/app" && install_version "$work/app" 2.4.6
"$updater" --install "$work/download/special.tar.gz" "$work/app/" attendra \
    "$(stat -c %s "$work/download/special.tar.gz")" "$(sha "$work/download/special.tar.gz")" 2>"$work/stderr" ||
    fail "the archive with special bits was not installed: $(cat "$work/stderr")"
[ "$(cat "$work/app/version.txt")" = 2.6.0 ] || fail "the folder was not replaced"
[ -z "$(find "$work/app" -perm /7022)" ] || fail "special or others' write bits kept: $(find "$work/app" -perm /7022)"
[ -z "$(find "$work/app" ! -user "$(id -u)")" ] || fail "the archive's owners were kept"
[ "$(cat "$work/victim")" = untouched ] || fail "the log beside the archive was followed"
grep -q "Copied the update to $work/.app.update-" "$work/stderr" || fail "the archive was not checked in a copy of its own"
if [ "$(id -u)" = 0 ]; then
    grep -q "Installed the update into $work/app" /var/log/attendra-updater.log ||
        fail "the administrator step did not log in /var/log"
fi

# The second rename of a swap fails: the old folder is put back as it was.
rm -rf "$work/app" && install_version "$work/app" 2.4.6
before=$(fingerprint "$work/app")
LD_PRELOAD=$no_rename_exchange ASAN_OPTIONS=verify_asan_link_order=0 ATTENDRA_FAIL_RENAME_ONTO="$work/app" \
    "$updater" --install "$archive" "$work/app/" attendra "$size" "$digest" 2>"$work/stderr" &&
    fail "a failed swap was reported installed"
[ "$before" = "$(fingerprint "$work/app")" ] || fail "the old folder was not put back"
grep -q "could not be swapped" "$work/stderr" || fail "the failed swap was not logged"
echo "PASS"
