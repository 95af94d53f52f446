#!/usr/bin/env bash
# The Debian package, made from this build's programs: its file list, its
# control fields and lintian. Then installed on this machine: the entries and
# the AppStream data validate; `velkobackup /AUTO` run by an ordinary user keeps
# the settings file and the log in that user's XDG folders and packs an archive
# with the private archiver library; `velkowatch` run by the same user under
# Xvfb reads that settings file and starts the next backup. A purge leaves
# nothing of the package behind.
# Usage: debian_package_test.sh <source folder> <build folder>
set -euo pipefail

source_root=$1
build=$2
if [ "$(id -u)" != 0 ]; then
    echo "installing a package needs root"
    exit 77
fi
if [ "$(dpkg-query -W -f='${Status}' velkobackup 2>/dev/null)" = "install ok installed" ]; then
    echo "velkobackup is installed on this machine; a test does not replace it"
    exit 77
fi

scratch=$(mktemp -d)
chmod 755 "$scratch"
xvfb_pid=
watch_pid=
# shellcheck source-path=SCRIPTDIR source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
cleanup() {
    stop_programs "$watch_pid" "$xvfb_pid"
    dpkg --purge velkobackup >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

deb=$("$source_root/packaging/build-deb.sh" "$build" "$build/package" | tail -n 1)
[ -f "$deb" ] || fail "no package built"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
programs="/usr/lib/$multiarch/velkobackup"

# Every file and link of the package, and nothing else.
expected_files() {
    echo ./etc/xdg/autostart/velkowatch.desktop
    echo ./usr/bin/velkobackup ./usr/bin/velkowatch
    echo ".$programs/VelkoBackup" ".$programs/VelkoWatch" ".$programs/libunlha32.so" ".$programs/libvelkobackup_windows.so"
    echo ./usr/share/applications/velkobackup.desktop ./usr/share/applications/velkowatch.desktop
    echo ./usr/share/doc/velkobackup/changelog.gz ./usr/share/doc/velkobackup/copyright
    for icon in velkobackup velkowatch; do
        for size in 16 24 32 48 64 128 256; do
            echo "./usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
        done
        echo "./usr/share/icons/hicolor/scalable/apps/$icon.svg"
    done
    echo ./usr/share/man/man1/velkobackup.1.gz ./usr/share/man/man1/velkowatch.1.gz
    echo ./usr/share/metainfo/org.example.velkobackup.VelkoBackup.metainfo.xml
    echo ./usr/share/velkobackup/Velkobackup.HLP ./usr/share/velkobackup/VelkoBackup.HLP
}
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
diff <(expected_files | tr ' ' '\n' | sort) <(echo "$packaged") || fail "the package's files differ (< expected, > packaged)"

# Control fields: the version of the changelog and of the AppStream release,
# libraries found by the shared-library scan, the autostart entry a conffile.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n '1s/^velkobackup (\([^)]*\)).*/\1/p' "$source_root/packaging/changelog")
[ "$(field Package)" = velkobackup ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), changelog $version"
grep -q "<release version=\"$version\"" "$source_root/packaging/velkobackup.metainfo.xml.in" ||
    fail "no AppStream release $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    [[ ", $(field Depends)," == *", $library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
[[ "$(field Recommends)" == *fonts-ipafont-gothic* ]] || fail "Recommends: $(field Recommends)"
for name in Maintainer Section Priority Homepage Description; do
    [ -n "$(field $name)" ] || fail "no $name field"
done
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/xdg/autostart/velkowatch.desktop ] || fail "conffiles"
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"

dpkg -i "$deb" >/dev/null || fail "dpkg -i"
desktop-file-validate /usr/share/applications/velkobackup.desktop /usr/share/applications/velkowatch.desktop \
    /etc/xdg/autostart/velkowatch.desktop || fail "desktop entries"
appstreamcli validate --no-net /usr/share/metainfo/org.example.velkobackup.VelkoBackup.metainfo.xml >/dev/null ||
    fail "AppStream data: $(appstreamcli validate --no-net /usr/share/metainfo/*velkobackup*.xml)"
[ "$(readlink -f /usr/bin/velkobackup)" = "$programs/VelkoBackup" ] || fail "velkobackup command"
readelf -d "$programs/VelkoBackup" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "no RUNPATH \$ORIGIN"

# An ordinary user with a home of their own and nothing else, as cron starts programs.
home="$scratch/home"
config="$home/.config/VelkoBackup"
log_folder="$home/.local/state/VelkoBackup/log"
mkdir -p "$config" "$scratch/source/sub" "$scratch/backup"
echo data >"$scratch/source/sub/file.txt"
write_settings() {
    {
        printf '[Backup]\n'
        for day in MON TUE WED THU FRI SAT SUN; do printf 'WEEK_%s=1\n' "$day"; done
        printf 'GO_RND=1\nTIME00=%s\nLHA_USE=1\nTO=%s\nFROM00=%s\n' "$1" "$scratch/backup" "$scratch/source"
    } >"$config/VelkoBackup.INI"
}
write_settings 1200
chown -R nobody:nogroup "$home" "$scratch/backup"
as_user() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" PATH=/usr/bin:/bin "$@"
}
runs_logged() { cat "$log_folder"/*.log 2>/dev/null | grep -c 'バックアップ正常終了' || true; }

as_user velkobackup /AUTO || fail "velkobackup /AUTO as nobody: exit status $?"
[ "$(runs_logged)" = 1 ] || fail "no good run in $log_folder: $(cat "$log_folder"/*.log 2>/dev/null)"
grep -q '^DEL_SUN=' "$config/VelkoBackup.INI" || fail "the run did not save the settings in $config"
archive=$(find "$scratch/backup" -name '*.lzh' | head -n 1)
[ -n "$archive" ] || fail "no archive made"
lhasa t "$archive" >/dev/null || fail "the archive does not test good"
[ "$(ls -A "$programs" | sort | tr '\n' ' ')" = "VelkoBackup VelkoWatch libunlha32.so libvelkobackup_windows.so " ] ||
    fail "the run wrote into $programs: $(ls -A "$programs")"

# The monitor, as the same user at a desktop, schedules the next minute from
# the same file; the backup it starts is the second good run in the same log.
if [ "$(date +%-S)" -ge 55 ]; then sleep 6; fi
write_settings "$(date -d '+1 minute' +%H%M)"
start_xvfb "$scratch" || fail "Xvfb did not start"
as_user DISPLAY=":$display" velkowatch 2>/dev/null &
watch_pid=$!
for _ in $(seq 90); do
    [ "$(runs_logged)" = 2 ] && break
    kill -0 "$watch_pid" 2>/dev/null || fail "velkowatch ended early"
    sleep 1
done
[ "$(runs_logged)" = 2 ] || fail "velkowatch did not start the scheduled backup"
kill "$watch_pid"
wait "$watch_pid" 2>/dev/null || true
watch_pid=

# A purge takes everything of the package away.
dpkg --purge velkobackup >/dev/null || fail "dpkg --purge"
left=$(find /usr /etc -iname '*velko*' 2>/dev/null)
[ -z "$left" ] || fail "left behind: $left"
echo "package $deb works"
