#!/usr/bin/env bash
# tools/install.sh and tools/uninstall.sh with HOME in a scratch folder and a
# made-up build folder: the program folder, the menu and autostart entries, the
# help link, a program folder with blanks, and an uninstall that keeps the
# user's settings and logs.
# Usage: install_scripts_test.sh <source folder>
set -euo pipefail

source_root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"

fail() {
    echo "FAIL: $*"
    exit 1
}

build="$scratch/a build"
mkdir -p "$build/bin"
for program in VelkoBackup VelkoWatch; do
    printf '#!/bin/sh\necho %s\n' "$program" >"$build/bin/$program"
    chmod +x "$build/bin/$program"
done
echo "library" >"$build/bin/libunlha32.so"
echo "<html>guide</html>" >"$build/bin/Velkobackup.HLP"
ln -s Velkobackup.HLP "$build/bin/VelkoBackup.HLP"

applications="$HOME/.local/share/applications"
autostart="$HOME/.config/autostart"

# The default program folder.
"$source_root/tools/install.sh" "$build" >/dev/null
default="$HOME/.local/opt/VelkoBackup"
for file in VelkoBackup VelkoWatch libunlha32.so Velkobackup.HLP VelkoBackup.HLP; do
    [ -e "$default/$file" ] || fail "$file not installed"
done
[ -x "$default/VelkoWatch" ] || fail "VelkoWatch not executable"
[ "$(readlink "$default/VelkoBackup.HLP")" = Velkobackup.HLP ] || fail "help link not kept"
grep -qx "Exec=\"$default/VelkoWatch\"" "$autostart/velkowatch.desktop" ||
    fail "autostart entry does not start the monitor"
grep -qx "Exec=\"$default/VelkoBackup\"" "$applications/velkobackup.desktop" ||
    fail "menu entry of the backup tool"
grep -qx "Exec=\"$default/VelkoWatch\"" "$applications/velkowatch.desktop" ||
    fail "menu entry of the monitor"
grep -qx "Icon=$default/velkowatch.png" "$applications/velkowatch.desktop" || fail "icon"
[ -f "$default/velkowatch.png" ] || fail "icon not installed"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$applications/velkobackup.desktop" "$applications/velkowatch.desktop" \
        "$autostart/velkowatch.desktop" || fail "entries not valid"
fi

# The user's settings and logs survive an uninstall; everything else goes.
echo "[Backup]" >"$default/VelkoBackup.INI"
mkdir -p "$default/log" && echo "START" >"$default/log/2405.log"
"$source_root/tools/uninstall.sh" >/dev/null
for file in VelkoBackup VelkoWatch libunlha32.so Velkobackup.HLP VelkoBackup.HLP velkowatch.png; do
    [ ! -e "$default/$file" ] && [ ! -L "$default/$file" ] || fail "$file left behind"
done
[ -f "$default/VelkoBackup.INI" ] || fail "settings file removed"
[ -f "$default/log/2405.log" ] || fail "log removed"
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

# Without built programs nothing is installed.
rm "$build/bin/VelkoWatch"
if "$source_root/tools/install.sh" "$build" "$scratch/none" 2>/dev/null; then
    fail "install without VelkoWatch succeeded"
fi
[ ! -e "$scratch/none" ] || fail "folder made without programs"
echo "install and uninstall work"
