#!/bin/bash
# `cmake --install` writes the program folder's manifest, listing all it holds, and the installed
# updater takes that folder.
# Arguments: the build folder, the program folder under the install prefix.
set -u
build=$1
program_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work"/download/attendra-updater.log 2>/dev/null; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
folder="$work/prefix/$program_dir"
[ -f "$folder/attendra.manifest" ] || fail "no manifest in $folder"
expected=$(cd "$folder" && find . -mindepth 1 ! -name attendra.manifest -printf '%P%y\n' |
           sed 's/d$/\//; s/[fl]$//' | LC_ALL=C sort)
[ "$(LC_ALL=C sort "$folder/attendra.manifest")" = "$expected" ] ||
    fail "the manifest does not list what the folder holds: $(cat "$folder/attendra.manifest")"
grep -qx attendra "$folder/attendra.manifest" && grep -qx attendra-updater "$folder/attendra.manifest" ||
    fail "the manifest misses the program or the updater"

# A new version, installed by the installed updater over the installed folder.
mkdir -p "$work/new" "$work/download"
printf '#!/bin/sh\n' > "$work/new/attendra" && chmod 755 "$work/new/attendra"
echo 2.5.0 > "$work/new/version.txt"
tar -czf "$work/download/update.tar.gz" -C "$work/new" .
cp "$folder/attendra-updater" "$work/updater"
"$work/updater" "$folder/attendra" 0 "$work/download/update.tar.gz" "$folder/" go false ||
    fail "the installed folder was not updated"
[ "$(cat "$folder/version.txt")" = 2.5.0 ] || fail "the folder does not hold the new version"

echo "PASS"
