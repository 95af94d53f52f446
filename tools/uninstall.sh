#!/usr/bin/env bash
# Takes away what tools/install.sh put in place. The user's settings file and
# run logs stay in the program folder; the folder goes only when nothing is left.
# Usage: tools/uninstall.sh [PREFIX]   (default: ~/.local/opt/VelkoBackup)
set -euo pipefail

prefix=$(realpath -m "${1:-$HOME/.local/opt/VelkoBackup}")
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"

rm -f "$applications/velkobackup.desktop" "$applications/velkowatch.desktop" \
    "$autostart/velkowatch.desktop"
for file in VelkoBackup VelkoWatch libunlha32.so Velkobackup.HLP VelkoBackup.HLP velkowatch.png; do
    rm -f "$prefix/$file"
done
rmdir "$prefix" 2>/dev/null || true

if command -v update-desktop-database >/dev/null && [ -d "$applications" ]; then
    update-desktop-database "$applications" 2>/dev/null || true
fi
echo "Removed VelkoBackup from $prefix."
