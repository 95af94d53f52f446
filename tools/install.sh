#!/usr/bin/env bash
# Installs VelkoBackup and VelkoWatch for the current user through the build's
# install rules: the programs, the archiver library, the help files and the
# icons go into one folder the user can write (the settings file and the log
# live beside the programs), with menu entries for both programs and an
# autostart entry that starts the monitor at login.
# Usage: tools/install.sh [BUILD [PREFIX]]
#   BUILD   a build folder with the default (folder) install layout (default: build)
#   PREFIX  the program folder (default: ~/.local/opt/VelkoBackup)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
prefix=$(realpath -m "${2:-$HOME/.local/opt/VelkoBackup}")
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"

for program in VelkoBackup VelkoWatch; do
    if [ ! -x "$build/bin/$program" ]; then
        echo "install: $build/bin/$program is missing; build first" >&2
        exit 1
    fi
done
if ! grep -qx 'VELKO_INSTALL_LAYOUT:STRING=folder' "$build/CMakeCache.txt"; then
    echo "install: $build installs into /usr (the package's layout); use a build with the folder layout" >&2
    exit 1
fi

cmake --install "$build" --prefix "$prefix" >/dev/null
# What went where, so that tools/uninstall.sh removes exactly that.
cp "$build/install_manifest.txt" "$prefix/install_manifest.txt"
mkdir -p "$applications" "$autostart"

# A value of a desktop entry: backslashes doubled.
entry_string() {
    printf '%s' "${1//\\/\\\\}"
}
# The Exec value for a program path: quoted, with the characters that are
# special inside the quotes escaped, and "%" doubled as field codes use it.
entry_exec() {
    local path=$1
    path=${path//\\/\\\\}
    path=${path//\"/\\\"}
    path=${path//\`/\\\`}
    path=${path//\$/\\\$}
    path=${path//%/%%}
    entry_string "\"$path\""
}
# Writes a desktop entry from its template.
write_entry() {
    local template=$1 program=$2 icon=$3 destination=$4 line exec
    exec=$(entry_exec "$prefix/$program")
    icon=$(entry_string "$prefix/$icon.png")
    while IFS= read -r line; do
        line=${line//@EXEC@/"$exec"}
        printf '%s\n' "${line//@ICON@/"$icon"}"
    done <"$root/packaging/$template" >"$destination"
}
write_entry velkobackup.desktop.in VelkoBackup velkobackup "$applications/velkobackup.desktop"
write_entry velkowatch.desktop.in VelkoWatch velkowatch "$applications/velkowatch.desktop"
write_entry velkowatch-autostart.desktop.in VelkoWatch velkowatch "$autostart/velkowatch.desktop"

if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications" 2>/dev/null || true
fi
echo "Installed into $prefix; VelkoWatch starts at the next login."
