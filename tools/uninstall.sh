#!/usr/bin/env bash
# Takes away what tools/install.sh put in place, as its install manifest lists
# it. The user's settings file and run logs stay in the program folder; the
# folder goes only when nothing is left.
# Usage: tools/uninstall.sh [PREFIX]   (default: ~/.local/opt/VelkoBackup)
set -euo pipefail

prefix=$(realpath -m "${1:-$HOME/.local/opt/VelkoBackup}")
manifest="$prefix/install_manifest.txt"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"

if [ ! -f "$manifest" ]; then
    echo "uninstall: $prefix holds no installation ($manifest is missing)" >&2
    exit 1
fi
rm -f "$applications/velkobackup.desktop" "$applications/velkowatch.desktop" \
    "$autostart/velkowatch.desktop"
while IFS= read -r file || [ -n "$file" ]; do  # the manifest ends without a newline
    # Only what lies in the program folder, whatever the manifest says.
    case $file in "$prefix"/*) rm -f "$file" ;; esac
done <"$manifest"
rm -f "$manifest"
rmdir "$prefix" 2>/dev/null || true

if command -v update-desktop-database >/dev/null && [ -d "$applications" ]; then
    update-desktop-database "$applications" 2>/dev/null || true
fi
echo "Removed VelkoBackup from $prefix."
