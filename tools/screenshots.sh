#!/usr/bin/env bash
# Takes the pictures in docs/screenshots/ from the real windows under Xvfb: the
# settings window's five pages and the progress window during a copy run, over
# a demo program folder with a demo settings file.
#
#   tools/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
cmake --build "$build" --target velko_screenshots unlha32 velko_help

demo="${TMPDIR:-/tmp}/velko-demo"
rm -rf "$demo"
mkdir -p "$demo/program" "$demo/backup"
for month in 01 02 03 04 05; do
    mkdir -p "$demo/data/写真/2024-$month"
    for n in $(seq -w 1 40); do printf 'photo %s\n' "$n" > "$demo/data/写真/2024-$month/IMG_$n.jpg"; done
done
mkdir -p "$demo/data/ドキュメント"
for n in $(seq -w 1 20); do printf 'note %s\n' "$n" > "$demo/data/ドキュメント/メモ$n.txt"; done
cat > "$demo/program/VelkoBackup.INI" <<INI
[Backup]
WEEK_SAT=0
WEEK_SUN=0
DEL_SAT=0
TIME00=0900
TIME01=1230
TIME02=1800
DEL_USE=1
DEL_VAL=14
KILL_USE=1
KILL_VAL=3
KILL_MONTH=1
TO=$demo/backup
FROM00=$demo/data/ドキュメント
FROM01=$demo/data/写真
EXCL00=*.tmp
EXCL01=.cache/
EXCL02=node_modules/
EXCL03=/home/*/Videos/
INI

mkdir -p docs/screenshots
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/bin/velko_screenshots" "$PWD/docs/screenshots" "$demo/program/" "$build/bin/libunlha32.so"
rm -rf "$demo"
ls docs/screenshots
