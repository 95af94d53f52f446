#!/usr/bin/env bash
# Archive-mode runs of the built `VelkoBackup /AUTO` as an ordinary user, read
# with Debian's lhasa: entries that cannot be archived (unreadable, unlistable,
# a folder name with byte 0xFF) are named in the log while the rest is
# archived and the run exits 1; the destination inside the source never goes
# into an archive; a run killed mid-write leaves a temporary that the next run
# removes; a full disk ends the run with its reason and no archive.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=scratch-lib.sh
source "$here/scratch-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to act as nobody and to mount a file system"; exit 77; fi
make_scratch_program "$bin" small

write_settings() {
    cat > "$program/VelkoBackup.INI" <<INI
[Backup]
WEEK_MON=1
TIME00=1200
LHA_USE=1
TO=$1
FROM00=$2
INI
    chown nobody:nogroup "$program/VelkoBackup.INI"
}
run_as_user() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 "$program/VelkoBackup" /AUTO
}
log_file() { ls "$program"/log/*.log; }
# The lines of the last run's block.
last_block() { awk '/^START=/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }' "$(log_file)"; }
newest_archive() { find "$1" -name '*.lzh' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-; }

# A source with entries that cannot be archived, and the destination inside it.
home="$scratch/home"
dest="$home/Backup"
escaped="$home/Docs/up"$'\xff'".."$'\xff'"escaped"
mkdir -p "$home/Docs/closed" "$home/Docs/open" "$dest" "$escaped"
printf 'a\n' > "$home/Docs/a.txt"
printf 's\n' > "$home/Docs/secret.txt"
printf 'h\n' > "$home/Docs/closed/hidden.txt"
printf 'z\n' > "$home/Docs/open/z.txt"
printf 'x\n' > "$escaped/x.txt"
chown -R nobody:nogroup "$scratch"
chmod 000 "$home/Docs/secret.txt" "$home/Docs/closed"
write_settings "$dest" "$home"

status=0
run_as_user || status=$?
[ "$status" = 1 ] || fail "exit status $status of a run with entries left out"
block=$(last_block)
for line in "$home/Docs/secret.txt をアーカイブできません: Permission denied" \
            "$home/Docs/closed/ をアーカイブできません: Permission denied" \
            "$escaped/ をアーカイブできません: the name holds the byte 0xFF"; do
    grep -qF "$line" <<<"$block" || fail "the log does not say: $line"
done
grep -q $'^\tバックアップの作成に失敗しました' <<<"$block" || fail "no failure outcome: $block"
grep -q 'を読み戻せません' <<<"$block" && fail "the archive did not read back: $block"
first=$(newest_archive "$dest")
if [ -z "$first" ]; then
    fail "no archive below $dest"
else
    lhasa t "$first" >/dev/null || fail "lhasa finds the archive broken"
    listing=$(lhasa l "$first")
    for member in home/Docs/a.txt home/Docs/open/z.txt; do
        grep -qF "$member" <<<"$listing" || fail "$member not archived: $listing"
    done
    grep -q 'Backup\|escaped\|hidden' <<<"$listing" && fail "the archive holds what it must not: $listing"
fi

# A run killed while it writes a large file leaves its temporary; the next
# run (another minute's archive, in the same day folder) removes it.
head -c 150000000 /dev/urandom > "$home/big.bin"
chown nobody:nogroup "$home/big.bin"
# Started without a shell or timeout between: the process killed is the writer.
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program/VelkoBackup" /AUTO &
runner=$!
temporary=""
for _ in $(seq 600); do
    temporary=$(find "$dest" -name '.*.lzh.*' -size +1M 2>/dev/null | head -n 1)
    [ -n "$temporary" ] && break
    sleep 0.1
done
kill -9 "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
kill -0 "$runner" 2>/dev/null && fail "the writer outlived its kill"
if [ -z "$temporary" ] || [ ! -e "$temporary" ]; then
    fail "no temporary left by the killed run"
else
    rm "$home/big.bin"
    # The next run writes the next minute's archive.
    killed_minute=$(basename "$temporary" | cut -d. -f2)
    while [ "$(date +%y%m%d_%H%M)" = "$killed_minute" ]; do sleep 1; done
    run_as_user || true
    [ -e "$temporary" ] && fail "the next run left the stale temporary $temporary"
    second=$(newest_archive "$dest")
    [ "$second" != "$first" ] || fail "the second run wrote no archive of its own"
    # The first archive lies in the source now: the destination stays out.
    lhasa l "$second" | grep -q 'Backup' && fail "the second archive holds the destination"
fi

# A full disk: the run ends with the reason, and leaves no archive behind.
small="$scratch/small"
mkdir -p "$small" "$scratch/data/Big"
head -c 3000000 /dev/urandom > "$scratch/data/Big/random.bin"
chown -R nobody:nogroup "$scratch/data"
if mount -t tmpfs -o size=1m tmpfs "$small" 2>/dev/null; then
    chown nobody:nogroup "$small"
    write_settings "$small" "$scratch/data/Big"
    status=0
    run_as_user || status=$?
    [ "$status" = 1 ] || fail "exit status $status on a full disk"
    last_block | grep -q 'lzh をアーカイブできません: No space left on device' ||
        fail "no full-disk line: $(last_block)"
    leftovers=$(find "$small" -type f)
    [ -z "$leftovers" ] || fail "a full disk left files: $leftovers"
else
    echo "full disk: cannot mount a tmpfs here, not checked"
fi

if [ "$failures" -gt 0 ]; then
    echo "archive-trust: $failures check(s) failed"
    exit 1
fi
echo "archive-trust: all checks passed"
