#!/usr/bin/env bash
# Copy runs of `VelkoBackup /AUTO` on the file systems and rights users have:
# an exFAT disk that cannot hold some names and links, a full disk, files and
# folders an ordinary user may not read, a log that user may not read, a source
# that is the destination, and a destination whose name ends in a blank. Each
# saves what it can, names what it could not, and exits 1; only a clean run
# exits 0.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/faithful-copy-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to mount file systems and to act as nobody"; exit 77; fi
scratch=$(mktemp -d)
loop=""
trap 'release_scratch "$scratch/exfat" "$scratch/full"' EXIT
chmod 0755 "$scratch"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# Runs the program folder's backup; the exit status is left in $status.
run() {
    status=0
    run_auto "$@" || status=$?
}
log_of() { cat "$1/log/"*.log; }
expect_line() {  # FOLDER PATTERN WHAT
    grep -qE "$2" "$1/log/"*.log || fail "$3: no line like '$2' in: $(log_of "$1")"
}

# exFAT: a name with ":", a link and a FIFO cannot be made there; the rest is
# copied, the 0600 file too, and nothing fails for permission bits.
if mount_exfat "$scratch/exfat" "$scratch/exfat.img"; then
    src="$scratch/shots"
    mkdir -p "$src/sub"
    echo png > "$src/shot 10:00.png"
    echo ok > "$src/before.txt"
    echo private > "$src/sub/private.txt"; chmod 0600 "$src/sub/private.txt"
    echo later > "$src/sub/z-after.txt"
    ln -s before.txt "$src/link"
    mkfifo "$src/pipe"
    make_program "$scratch/p-exfat" "$bin" "$scratch/exfat" "$src"
    run "$scratch/p-exfat"
    [ "$status" = 1 ] || fail "exFAT: exit status $status"
    expect_line "$scratch/p-exfat" $'^\t.*/shots/shot 10:00.png をコピーできません: ' "exFAT"
    expect_line "$scratch/p-exfat" $'^\t.*/shots/link をコピーできません: ' "exFAT"
    expect_line "$scratch/p-exfat" $'^\t.*/shots/pipe をコピーできません: ' "exFAT"
    expect_line "$scratch/p-exfat" $'^\tバックアップの作成に失敗しました' "exFAT"
    # Those three and nothing else: the 0600 file's bits fail nothing.
    refused=$(grep -c 'をコピーできません' "$scratch/p-exfat/log/"*.log || true)
    [ "$refused" = 3 ] || fail "exFAT: $refused failure lines, not 3: $(log_of "$scratch/p-exfat")"
    copy=$(find_copy "$scratch/exfat" shots)
    for f in before.txt sub/private.txt sub/z-after.txt; do
        cmp -s "$src/$f" "$copy/$f" || fail "exFAT: $f was not copied"
    done
else
    echo "note: no loop device or FUSE here; the exFAT case is left out"
fi

# A full disk ends the run at once, names the file and the reason, and the
# block is still complete.
mkdir -p "$scratch/full" "$scratch/big"
mount -t tmpfs -o size=1m tmpfs "$scratch/full"
head -c 3000000 /dev/urandom > "$scratch/big/large.bin"
mkdir -p "$scratch/after"
echo small > "$scratch/after/small.txt"
make_program "$scratch/p-full" "$bin" "$scratch/full" "$scratch/big"
echo "FROM01=$scratch/after" >> "$scratch/p-full/VelkoBackup.INI"
run "$scratch/p-full"
[ "$status" = 1 ] || fail "full disk: exit status $status"
expect_line "$scratch/p-full" $'large.bin をコピーできません: No space left on device' "full disk"
expect_line "$scratch/p-full" $'^END=' "full disk"
[ -z "$(find "$scratch/full" -name large.bin)" ] || fail "full disk: a partial copy was left behind"
[ -z "$(find "$scratch/full" -name small.txt)" ] || fail "full disk: the run went on to the next source"
refused=$(grep -c 'をコピーできません' "$scratch/p-full/log/"*.log || true)
[ "$refused" = 1 ] || fail "full disk: $refused failure lines, not 1: $(log_of "$scratch/p-full")"

# An ordinary user: a file and a folder they may not read are named, and
# everything else is copied.
src="$scratch/home"
mkdir -p "$src/secret" "$src/docs" "$scratch/b-user"
echo mine > "$src/docs/mine.txt"
echo root > "$src/root-only.txt"; chmod 0600 "$src/root-only.txt"
# A name with a line break stays on one log line.
echo root > "$src/line"$'\n'"break.txt"; chmod 0600 "$src/line"$'\n'"break.txt"
echo hidden > "$src/secret/x"; chmod 0700 "$src/secret"
mkdir -p "$scratch/mail"
echo letter > "$scratch/mail/letter.txt"
make_program "$scratch/p-user" "$bin" "$scratch/b-user" "$src"
echo "FROM01=$scratch/mail" >> "$scratch/p-user/VelkoBackup.INI"
chown -R nobody "$scratch/p-user" "$scratch/b-user" "$src/docs"
run "$scratch/p-user" "${as_nobody[@]}"
[ "$status" = 1 ] || fail "unreadable entries: exit status $status"
expect_line "$scratch/p-user" $'^\t.*/home/root-only.txt をコピーできません: Permission denied' "unreadable file"
expect_line "$scratch/p-user" $'^\t.*/home/secret/ をコピーできません: Permission denied' "unlistable folder"
expect_line "$scratch/p-user" $'^\t.*/home/line\\\\nbreak.txt をコピーできません: Permission denied\r$' "a name with a line break"
refused=$(grep -c 'をコピーできません' "$scratch/p-user/log/"*.log || true)
[ "$refused" = 3 ] || fail "unreadable entries: $refused failure lines, not 3: $(log_of "$scratch/p-user")"
copy=$(find_copy "$scratch/b-user" home)
cmp -s "$src/docs/mine.txt" "$copy/docs/mine.txt" || fail "unreadable entries: the rest was not copied"
cmp -s "$scratch/mail/letter.txt" "$(find_copy "$scratch/b-user" mail)/letter.txt" ||
    fail "unreadable entries: the next source was not copied"

# A month's log the user may not read is never written over: its blocks stay,
# this run's block is kept beside it, and the run says so by its exit status.
rm -rf "$scratch/b-user/"* "$src/secret" "$src/root-only.txt" "$src/line"$'\n'"break.txt"
log=$(ls "$scratch/p-user/log/"*.log)
chown root "$log"; chmod 0600 "$log"
before=$(cat "$log")
run "$scratch/p-user" "${as_nobody[@]}"
[ "$status" = 1 ] || fail "unreadable log: exit status $status"
[ "$before" = "$(cat "$log")" ] || fail "unreadable log: it was changed"
aside=$(ls "$scratch/p-user/log/" | grep -c -- '-unsaved-' || true)
[ "$aside" = 1 ] || fail "unreadable log: the block was not kept beside it ($(ls "$scratch/p-user/log/"))"
grep -q 'バックアップ正常終了' "$scratch/p-user/log/"*-unsaved-*.log || fail "unreadable log: the kept block is not whole"

# A source that is the destination itself is named, never copied into itself.
mkdir -p "$scratch/same"
make_program "$scratch/p-same" "$bin" "$scratch/same" "$scratch/same"
run "$scratch/p-same"
[ "$status" = 1 ] || fail "source equal to the destination: exit status $status"
expect_line "$scratch/p-same" 'をコピーできません: バックアップ先のフォルダです' "source equal to the destination"

# A destination whose name ends in a blank is saved so that every later run
# reads back that same folder, and the old backups of its blank-less twin are
# never taken for its own.
mkdir -p "$scratch/usb/Backup/2001/01" "$scratch/data2"
echo d > "$scratch/data2/d.txt"
make_program "$scratch/p-blank" "$bin" "$scratch/usb/Backup " "$scratch/data2"
sed -i "s|^TO=.*|TO=\"$scratch/usb/Backup \"|; \$a KILL_USE=1" "$scratch/p-blank/VelkoBackup.INI"
# The second run reads the settings as the first one saved them.
for round in 1 2; do
    mkdir -p "$scratch/usb/Backup /2001/01"
    run "$scratch/p-blank"
    [ "$status" = 0 ] || fail "trailing blank, run $round: exit status $status: $(log_of "$scratch/p-blank")"
    [ -d "$scratch/usb/Backup/2001/01" ] || fail "trailing blank, run $round: the twin folder's old backup was deleted"
    [ ! -e "$scratch/usb/Backup /2001" ] || fail "trailing blank, run $round: the folder's own old backup stayed"
    [ -n "$(find_copy "$scratch/usb/Backup " data2)" ] || fail "trailing blank, run $round: no backup in the folder named"
    rm -rf "$scratch/usb/Backup /"*
done
grep -q "^TO=\"$scratch/usb/Backup \"" "$scratch/p-blank/VelkoBackup.INI" ||
    fail "trailing blank: saved as $(grep '^TO=' "$scratch/p-blank/VelkoBackup.INI")"

finish
