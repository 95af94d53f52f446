#!/usr/bin/env bash
# A backup onto exFAT, which holds no owners, modes, xattrs, ACLs or hard links:
# `VelkoBackup /AUTO` copies every file's content and fails nothing for the
# metadata the destination refuses.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/faithful-copy-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to mount a file system"; exit 77; fi
scratch=$(mktemp -d)
loop=""
trap 'release_scratch "$scratch/exfat"' EXIT
mkdir -p "$scratch/data"
if ! mount_exfat "$scratch/exfat" "$scratch/exfat.img"; then
    echo "SKIP: no loop device or FUSE here"
    exit 77
fi

src="$scratch/data/tree"
make_tree "$src"
# exFAT cannot hold symbolic links (another rule decides what becomes of them),
# nor holes, which would fill the small image.
rm "$src/link" "$src/sparse.img"

make_program "$scratch/program" "$bin" "$scratch/exfat" "$src"
run_auto "$scratch/program" || fail "exit status $? of the run onto exFAT"
grep -q 'バックアップ正常終了' "$scratch/program/log/"*.log || fail "the run did not end normally: $(cat "$scratch/program/log/"*.log)"
copy=$(find_copy "$scratch/exfat" tree)
if [ -z "$copy" ]; then
    fail "no copy made on exFAT"
else
    diff -r "$src" "$copy" >/dev/null || fail "the contents differ: $(diff -rq "$src" "$copy" | head -n 5)"
    [ "$(stat -c %Y "$copy/old/inner/file")" = "$(stat -c %Y "$src/old/inner/file")" ] ||
        fail "the modification time was not kept"
fi
finish
