#!/usr/bin/env bash
# tools/install.sh and tools/uninstall.sh over the real build, with HOME in a
# scratch folder: the program folder, the menu and autostart entries, the help
# link, a run of the installed tool that keeps its settings and log beside
# itself, a program folder with blanks, an uninstall that keeps the user's
# settings and logs, and builds that must not be installed.
# Usage: install_scripts_test.sh <source folder> <build folder>
set -euo pipefail

source_root=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*"
    exit 1
}

applications="$HOME/.local/share/applications"
autostart="$HOME/.config/autostart"

# The default program folder.
"$source_root/tools/install.sh" "$build" >/dev/null
default="$HOME/.local/opt/VelkoBackup"
for file in VelkoBackup VelkoWatch libunlha32.so libvelkobackup_windows.so Velkobackup.HLP VelkoBackup.HLP velkobackup.png velkowatch.png; do
    [ -e "$default/$file" ] || fail "$file not installed"
done
[ -x "$default/VelkoWatch" ] || fail "VelkoWatch not executable"
[ "$(readlink "$default/VelkoBackup.HLP")" = Velkobackup.HLP ] || fail "help link not kept"
readelf -d "$default/VelkoBackup" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "installed tool lost its RUNPATH"
grep -qx "Exec=\"$default/VelkoWatch\"" "$autostart/velkowatch.desktop" ||
    fail "autostart entry does not start the monitor"
grep -qx "Exec=\"$default/VelkoBackup\"" "$applications/velkobackup.desktop" ||
    fail "menu entry of the backup tool"
grep -qx "Exec=\"$default/VelkoWatch\"" "$applications/velkowatch.desktop" ||
    fail "menu entry of the monitor"
grep -qx "Icon=$default/velkobackup.png" "$applications/velkobackup.desktop" || fail "icon of the tool"
grep -qx "Icon=$default/velkowatch.png" "$applications/velkowatch.desktop" || fail "icon of the monitor"
desktop-file-validate "$applications/velkobackup.desktop" "$applications/velkowatch.desktop" \
    "$autostart/velkowatch.desktop" || fail "entries not valid"

# A folder the user owns keeps the settings file and the log beside the programs.
mkdir -p "$scratch/source" "$scratch/backup"
echo data >"$scratch/source/file.txt"
printf '[Backup]\nTO=%s\nFROM00=%s\n' "$scratch/backup" "$scratch/source" >"$default/VelkoBackup.INI"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$default/VelkoBackup" /AUTO
grep -q 'バックアップ正常終了' "$default"/log/*.log || fail "no log of a good run beside the program"
grep -q '^DEL_SUN=' "$default/VelkoBackup.INI" || fail "the run did not save the settings beside itself"
[ -n "$(find "$scratch/backup" -name file.txt)" ] || fail "no backup made"
[ ! -e "$HOME/.config/VelkoBackup" ] && [ ! -e "$HOME/.local/state/VelkoBackup" ] ||
    fail "a per-user install wrote into the XDG folders"

# The user's settings and logs survive an uninstall; everything else goes.
"$source_root/tools/uninstall.sh" >/dev/null
for file in VelkoBackup VelkoWatch libunlha32.so libvelkobackup_windows.so Velkobackup.HLP VelkoBackup.HLP velkobackup.png \
    velkowatch.png install_manifest.txt; do
    [ ! -e "$default/$file" ] && [ ! -L "$default/$file" ] || fail "$file left behind"
done
[ -f "$default/VelkoBackup.INI" ] || fail "settings file removed"
ls "$default"/log/*.log >/dev/null || fail "log removed"
for entry in "$applications/velkobackup.desktop" "$applications/velkowatch.desktop" \
    "$autostart/velkowatch.desktop"; do
    [ ! -e "$entry" ] || fail "$entry left behind"
done

# A program folder with a blank and characters the Exec key must escape.
prefix="$scratch/My Programs/50% \$off"
"$source_root/tools/install.sh" "$build" "$prefix" >/dev/null
[ -x "$prefix/VelkoBackup" ] || fail "not installed into the given folder"
grep -qxF "Exec=\"$scratch/My Programs/50%% \\\\\$off/VelkoWatch\"" "$autostart/velkowatch.desktop" ||
    fail "Exec not quoted: $(grep Exec= "$autostart/velkowatch.desktop")"
"$source_root/tools/uninstall.sh" "$prefix" >/dev/null
[ ! -e "$prefix" ] || fail "empty program folder left behind"

# Builds that are not installed: one without the monitor, one made for the
# package's /usr layout.
refused() {
    local name=$1 layout=$2
    shift 2
    local fake="$scratch/$name"
    mkdir -p "$fake/bin"
    for program in "$@"; do
        printf '#!/bin/sh\n' >"$fake/bin/$program"
        chmod +x "$fake/bin/$program"
    done
    echo "VELKO_INSTALL_LAYOUT:STRING=$layout" >"$fake/CMakeCache.txt"
    if "$source_root/tools/install.sh" "$fake" "$scratch/none" 2>/dev/null; then
        fail "install of the build $name succeeded"
    fi
    [ ! -e "$scratch/none" ] || fail "folder made for the build $name"
}
refused "without monitor" folder VelkoBackup
refused "for the package" system VelkoBackup VelkoWatch
echo "install and uninstall work"
