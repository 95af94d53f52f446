#!/usr/bin/env bash
# Installs VelkoBackup and VelkoWatch for the current user: the programs, the
# archiver library and the help files go into one folder the user can write
# (the settings file and the log live beside the programs), with menu entries
# for both programs and an autostart entry that starts the monitor at login.
# Usage: tools/install.sh [BUILD [PREFIX]]
#   BUILD   the build folder whose bin/ holds the programs (default: build)
#   PREFIX  the program folder (default: ~/.local/opt/VelkoBackup)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin="${1:-build}/bin"
prefix=$(realpath -m "${2:-$HOME/.local/opt/VelkoBackup}")
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"

for program in VelkoBackup VelkoWatch; do
    if [ ! -x "$bin/$program" ]; then
        echo "install: $bin/$program is missing; build first" >&2
        exit 1
    fi
done

mkdir -p "$prefix" "$applications" "$autostart"
install -m 755 "$bin/VelkoBackup" "$bin/VelkoWatch" "$prefix/"
if [ -f "$bin/libunlha32.so" ]; then install -m 644 "$bin/libunlha32.so" "$prefix/"; fi
help_files=(Velkobackup.HLP VelkoBackup.HLP)
for help in "${help_files[@]}"; do
    [ -e "$bin/$help" ] || continue
    rm -f "$prefix/$help"
    target=$(readlink "$bin/$help" || true)
    if [ -n "$target" ] && [[ " ${help_files[*]} " == *" $target "* ]]; then
        ln -s "$target" "$prefix/$help"  # one spelling links to the other, as in the build
    else
        install -m 644 "$bin/$help" "$prefix/$help"
    fi
done
install -m 644 "$root/packaging/velkowatch.png" "$prefix/velkowatch.png"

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
    local template=$1 program=$2 destination=$3 line exec icon
    exec=$(entry_exec "$prefix/$program")
    icon=$(entry_string "$prefix/velkowatch.png")
    while IFS= read -r line; do
        line=${line//@EXEC@/"$exec"}
        printf '%s\n' "${line//@ICON@/"$icon"}"
    done <"$root/packaging/$template" >"$destination"
}
write_entry velkobackup.desktop.in VelkoBackup "$applications/velkobackup.desktop"
write_entry velkowatch.desktop.in VelkoWatch "$applications/velkowatch.desktop"
write_entry velkowatch-autostart.desktop.in VelkoWatch "$autostart/velkowatch.desktop"

if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications" 2>/dev/null || true
fi
echo "Installed into $prefix; VelkoWatch starts at the next login."
