#!/usr/bin/env bash
# Exclusion patterns in whole runs of the built `VelkoBackup /AUTO` as an
# ordinary user, in both modes: what the patterns match is missing from the
# copy and from the archive (listed with Debian's lhasa), an excluded folder
# that user may not read is never opened and so no failure (exit status 0),
# and nothing excluded is named in the log.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=scratch-lib.sh
source "$here/scratch-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to act as nobody"; exit 77; fi
make_scratch_program "$bin"

home="$scratch/home"
dest="$scratch/backup"
mkdir -p "$dest" "$home/Docs/deep/er" "$home/Docs/cache" "$home/Docs/notes" "$home/Docs/build" \
         "$home/Other/build" "$home/Videos" "$home/Docs/node_modules/p"
kept=(Docs/a.txt Docs/notes/cache Other/build/y.txt "Docs/[draft].txt")
excluded=(Docs/b.o Docs/deep/er/c.o Docs/cache/secret.txt Docs/build/x.txt Videos/v.mp4
          Docs/node_modules/p/i.js)
for file in "${kept[@]}" "${excluded[@]}"; do printf '%s\n' "$file" > "$home/$file"; done
chown -R nobody:nogroup "$scratch"
chmod 000 "$home/Docs/cache"

write_settings() {
    cat > "$program/VelkoBackup.INI" <<INI
[Backup]
WEEK_MON=1
TIME00=1200
LHA_USE=$1
TO=$dest
FROM00=$home
EXCL00=*.o
EXCL01=cache/
EXCL04=Docs/build/
EXCL07=$home/Videos/
EXCL19=node_modules/
INI
    chown nobody:nogroup "$program/VelkoBackup.INI"
}
run_as_user() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 "$program/VelkoBackup" /AUTO
}
last_block() {
    awk '/^START=/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }' "$program"/log/*.log
}
check_log() {
    local block
    block=$(last_block)
    grep -q $'^\tバックアップ正常終了' <<<"$block" || fail "$1: no success outcome: $block"
    for name in b.o c.o Docs/cache secret build/x Videos node_modules; do
        grep -qF "$name" <<<"$block" && fail "$1: the log names $name: $block"
    done
    return 0
}

# Copy mode.
write_settings 0
status=0
run_as_user || status=$?
[ "$status" = 0 ] || fail "copy: exit status $status"
copy=$(find "$dest" -mindepth 4 -maxdepth 4 -type d -name home | head -n 1)
if [ -z "$copy" ]; then
    fail "copy: no copy of the source below $dest"
else
    for file in "${kept[@]}"; do [ -f "$copy/$file" ] || fail "copy: $file is missing"; done
    for file in "${excluded[@]}"; do [ -e "$copy/$file" ] && fail "copy: $file was copied"; done
    for folder in Docs/cache Docs/build Videos Docs/node_modules; do
        [ -e "$copy/$folder" ] && fail "copy: the folder $folder was copied"
    done
fi
check_log copy

# Archive mode.
write_settings 1
status=0
run_as_user || status=$?
[ "$status" = 0 ] || fail "archive: exit status $status"
archive=$(find "$dest" -name '*.lzh' | head -n 1)
if [ -z "$archive" ]; then
    fail "archive: no archive below $dest"
else
    listing=$(lhasa l "$archive")
    for file in "${kept[@]}"; do grep -qF "home/$file" <<<"$listing" || fail "archive: $file is missing"; done
    for file in "${excluded[@]}"; do grep -qF "home/$file" <<<"$listing" && fail "archive: $file was packed"; done
    for folder in Docs/cache/ Docs/build/ Videos/ Docs/node_modules/; do
        grep -qF "home/$folder" <<<"$listing" && fail "archive: the folder $folder was packed"
    done
fi
check_log archive

[ "$failures" = 0 ] && echo "PASS" || exit 1
