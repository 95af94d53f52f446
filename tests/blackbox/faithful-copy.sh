#!/usr/bin/env bash
# Run as root, `VelkoBackup /AUTO` copies a tree as `cp -a` does: owners,
# modes, times, xattrs, ACLs, hard links and holes. Run as nobody, who cannot
# keep owners, the copy gets no setuid or setgid bits and a private folder it
# cannot read is not made readable.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/faithful-copy-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to give files other owners"; exit 77; fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
src="$scratch/data/tree"
mkdir -p "$scratch/data" "$scratch/backup" "$scratch/cp"
make_tree "$src"

# As root: every property as cp -a keeps it.
make_program "$scratch/program" "$bin" "$scratch/backup" "$src"
run_auto "$scratch/program" || fail "exit status $? of the run as root"
copy=$(find_copy "$scratch/backup" tree)
cp -a "$src" "$scratch/cp/tree"
if [ -z "$copy" ]; then
    fail "no copy made below $scratch/backup"
else
    differences=$(compare_trees "$scratch/cp/tree" "$copy")
    [ -z "$differences" ] || fail "the copy differs from cp -a's (< cp -a, > ours):"$'\n'"$differences"
    [ "$(stat -c %i "$copy/hard1")" = "$(stat -c %i "$copy/hard2")" ] || fail "the hard links became two files"
    ours=$(du -k "$copy/sparse.img" | cut -f1)
    theirs=$(du -k "$scratch/cp/tree/sparse.img" | cut -f1)
    [ "$ours" -le $((theirs + 1024)) ] || fail "the sparse file takes $ours KiB, cp -a's $theirs KiB"
    cmp -s "$src/sparse.img" "$copy/sparse.img" || fail "the sparse file's content differs"
    # The copied setuid program runs as its owner, never as root.
    euid=$(setpriv --reuid=1234 --regid=2345 --clear-groups "$copy/setuid-id" -u || true)
    [ "$euid" = 1234 ] || fail "the copied setuid program ran with euid $euid"
fi

# As nobody: owners cannot be kept, so no setuid or setgid bits; the private
# folder, which nobody cannot read, is named as not copied (the run fails, the
# rest is saved) and never made readable.
mkdir -p "$scratch/nobody/backup" "$scratch/nobody/cp"
make_program "$scratch/nobody/program" "$bin" "$scratch/nobody/backup" "$src"
chown -R nobody:nogroup "$scratch/nobody"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
status=0
run_auto "$scratch/nobody/program" "${as_nobody[@]}" || status=$?
[ "$status" = 1 ] || fail "exit status $status of the run as nobody, who cannot read priv/"
grep -q $'^\t.*/tree/priv/ をコピーできません: Permission denied\r$' "$scratch/nobody/program/log/"*.log ||
    fail "the log does not name priv/: $(cat "$scratch/nobody/program/log/"*.log)"
copy=$(find_copy "$scratch/nobody/backup" tree)
"${as_nobody[@]}" cp -a "$src" "$scratch/nobody/cp/tree" 2>/dev/null || true  # priv/ cannot be read
rmdir "$scratch/nobody/cp/tree/priv"  # cp -a makes it empty; the backup leaves it out
touch -r "$src" "$scratch/nobody/cp/tree"
if [ -z "$copy" ]; then
    fail "no copy made by nobody below $scratch/nobody/backup"
else
    differences=$(compare_trees "$scratch/nobody/cp/tree" "$copy" '^\./priv')
    [ -z "$differences" ] || fail "nobody's copy differs from cp -a's (< cp -a, > ours):"$'\n'"$differences"
    [ "$(stat -c '%U %a' "$copy/setuid-id")" = "nobody 755" ] ||
        fail "nobody's copy of the setuid program is $(stat -c '%U %a' "$copy/setuid-id")"
    [ ! -e "$copy/priv" ] || [ "$(stat -c %a "$copy/priv")" = 700 ] ||
        fail "the private folder became $(stat -c %a "$copy/priv")"
fi

# A tree 300 folders deep, under the 1024 open files a desktop session allows
# by default: the copy holds descriptors for every level it is in, and must
# still save the bottom file.
hard_limit=$(ulimit -H -n)
if [ "$hard_limit" = unlimited ] || [ "$hard_limit" -ge 4096 ]; then
    deep="$scratch/deep/top"
    bottom="$deep/$(printf 'd/%.0s' $(seq 300))"
    mkdir -p "$bottom" "$scratch/deep/backup"
    echo bottom > "$bottom/file"
    make_program "$scratch/deep/program" "$bin" "$scratch/deep/backup" "$deep"
    (ulimit -S -n 1024 && run_auto "$scratch/deep/program") || fail "exit status $? of the run over the deep tree"
    copy=$(find_copy "$scratch/deep/backup" top)
    if [ -z "$copy" ] || [ "$(cat "$copy/${bottom#"$deep/"}file" 2>/dev/null)" != bottom ]; then
        fail "the bottom file of the deep tree was not saved: $(tail -n 5 "$scratch/deep/program/log/"*.log)"
    fi
else
    echo "the hard limit of $hard_limit open files leaves no room to test a deep tree"
fi
finish
