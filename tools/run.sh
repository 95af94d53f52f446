#!/usr/bin/env bash
# `make run`: with a display, opens the settings window of the built tool. Without
# one, runs a real unattended backup of a small demo tree in a demo program
# folder of its own, so that the user's settings are never touched.
set -euo pipefail
build=${1:-build}
bin="$build/bin"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/VelkoBackup"
fi

demo="$(cd "$build" && pwd)/demo"
program="$demo/program"
rm -rf "$demo"
mkdir -p "$program" "$demo/backup" "$demo/source/写真/2024" "$demo/source/empty"
cp "$bin/VelkoBackup" "$program/"
[ -e "$bin/libunlha32.so" ] && cp "$bin/libunlha32.so" "$program/"
printf 'VelkoBackup demo\n' > "$demo/source/readme.txt"
printf 'photo\n' > "$demo/source/写真/2024/001.jpg"
cat > "$program/VelkoBackup.INI" <<INI
[Backup]
TIME00=1200
TO=$demo/backup
FROM00=$demo/source
INI

echo "No display: running an unattended backup in $program"
"$program/VelkoBackup" /AUTO
echo
echo "Copy:  $(find "$demo/backup" -mindepth 3 -maxdepth 3 -type d | head -n 1)"
echo "Log:   $(ls "$program"/log/*.log)"
echo "----"
cat "$(ls "$program"/log/*.log)"
