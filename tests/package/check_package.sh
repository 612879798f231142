#!/usr/bin/env bash
# Checks the Debian package that `make package` built, without installing it: its name, its
# files, its dependencies, lintian, and the program unpacked from it.
#   check_package.sh BUILD-FOLDER
set -euo pipefail
folder=${1:?the build folder of make package}
shopt -s nullglob
debs=("$folder"/attendra_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one attendra_*.deb in $folder, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "attendra_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the file name $(basename "$deb") is not attendra_<version>_<arch>.deb"

dpkg-deb -c "$deb" | awk '{ print $6 ($7 ? " " $7 " " $8 : "") }' >"$work/files"
for path in \
    ./usr/lib/attendra/attendra \
    ./usr/lib/attendra/attendra-updater \
    "./usr/bin/attendra -> ../lib/attendra/attendra" \
    ./usr/share/applications/attendra.desktop \
    ./usr/share/icons/hicolor/scalable/apps/attendra.svg \
    ./usr/share/icons/hicolor/48x48/apps/attendra.png \
    ./usr/share/icons/hicolor/128x128/apps/attendra.png \
    ./usr/share/icons/hicolor/256x256/apps/attendra.png \
    ./usr/share/metainfo/com.norvane.attendra.metainfo.xml \
    ./usr/share/man/man1/attendra.1.gz \
    ./usr/share/doc/attendra/copyright \
    ./usr/share/doc/attendra/examples/attendra-autostart.desktop; do
    grep -qxF -- "$path" "$work/files" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -qE '(^|, )pcscd(,|$| )' <<<"$depends" || fail "Depends does not name pcscd"
grep -qE '(^|, )libqt6widgets6 ' <<<"$depends" || fail "Depends does not name Qt 6 (libqt6widgets6)"
for tool in vsmartcard python3 xvfb lintian; do
    ! grep -q "$tool" <<<"$depends" || fail "Depends names the test tool $tool"
done

status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
echo "lintian:"
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"

# The unpacked program answers --version through the command's link, with no display at all.
dpkg-deb -x "$deb" "$work/root"
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/attendra" --version) ||
    fail "the unpacked program's --version exited with $?"
[ "$printed" = "Attendra $version" ] || fail "--version printed '$printed', not 'Attendra $version'"

# The package's program tells of a newer version and offers no install.
bash "$(dirname "$0")/update_notice_xvfb.sh" "$work/root/usr/bin/attendra" || fail "the update notice"

# A release build with the vendor's addresses, never the test build's (texts are UTF-16 in the program).
texts=$(strings -e l "$work/root/usr/lib/attendra/attendra")
grep -qF 'https://events.norvane.com' <<<"$texts" || fail "the program lacks the vendor's service address"
! grep -qF '127.0.0.1' <<<"$texts" || fail "the program holds a test address"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") checked"
exit "$failures"
