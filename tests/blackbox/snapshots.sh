#!/usr/bin/env bash
# Copy runs of `VelkoBackup /AUTO` that share unchanged files with the previous
# backup as hard links: each backup is still a whole copy of its source, and
# only what changed (content, mode, owner, time, xattrs) is written anew;
# LINK_USE=0 shares nothing; a run killed in the middle of a large file leaves
# nothing the next run would share; retention deleting the earlier backups
# leaves the later ones whole; what another user plants on the destination is
# never shared; onto exFAT, which has no hard links, both runs succeed. The
# runs name their folders by the clock, so each backup is moved to an earlier
# name of its own before the next run.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/faithful-copy-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root for owners and mounts"; exit 77; fi
scratch=$(mktemp -d)
loop=""
trap 'release_scratch "$scratch/exfat"' EXIT
# Sharing raises the link counts of the earlier backups' files.
tree_fields='%F %u:%g %a %y'

src="$scratch/data/tree"
make_tree "$src"
rm "$src/sparse.img"
for name in content mode owner time xattr; do echo "$name" > "$src/$name.txt"; done
touch -d '2005-06-07 08:09:10.5' "$src"/*.txt
dest="$scratch/backup"
mkdir -p "$dest"
program="$scratch/program"
make_program "$program" "$bin" "$dest" "$src"
settings="$program/VelkoBackup.INI"
cp "$settings" "$scratch/settings.base"

# Usage: backup_run CASE [PREFIX...]: one run, which must succeed.
backup_run() {
    local case=$1 status=0
    shift
    run_auto "$program" "$@" || status=$?
    [ "$status" = 0 ] || fail "$case: exit status $status: $(last_block)"
}
last_block() {
    cat "$program"/log/*.log | tr -d '\r' | awk '/^START=/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }'
}
# The number of files the last run shared, from its summary line.
shared_count() {
    last_block | sed -n $'s/^\tコピー [0-9,]* 件 ([0-9.]* MB)、共有 \\([0-9,]*\\) 件$/\\1/p' | tr -d ,
}
# Usage: settle DEST NAME: moves the backup the last run made (the one minute
# folder below DEST not settled yet) to DEST/NAME ("yymm/dd/hhnn"), and sets
# copy to the path of its copy of the source.
settled=()
settle() {
    local made
    made=$(find "$1" -mindepth 3 -maxdepth 3 -type d | grep -vxF -f <(printf '%s\n' "${settled[@]}" /) | head -n 1)
    mkdir -p "$(dirname "$1/$2")"
    mv "$made" "$1/$2"
    settled+=("$1/$2")
    copy=$(find "$1/$2" -mindepth 1 -maxdepth 1 -type d)
}
# The regular files (relative paths) that are the same file in both folders.
same_files() {
    join <(cd "$1" && find . -type f -printf '%P %i\n' | sort) <(cd "$2" && find . -type f -printf '%P %i\n' | sort) |
        awk '$2 == $3 { print $1 }'
}
every_file() {
    (cd "$1" && find . -type f -printf '%P\n' | sort)
}
# Equal to the source, the source's own hard links kept as such.
equal_to_source() {
    local differences
    differences=$(compare_trees "$src" "$2")
    [ -z "$differences" ] || fail "$1: the backup differs from the source: $differences"
    [ "$(stat -c %i "$2/hard1")" = "$(stat -c %i "$2/hard2")" ] || fail "$1: hard1 and hard2 are two files"
}

# Two runs of an unchanged tree, the first backup in an earlier month.
backup_run "first run"
settle "$dest" 2001/01/0100
first=$copy
backup_run "unchanged"
settle "$dest" 2002/01/0100
second=$copy
[ "$(same_files "$first" "$second")" = "$(every_file "$src")" ] ||
    fail "unchanged: not every file is shared: $(diff <(same_files "$first" "$second") <(every_file "$src"))"
[ "$(shared_count)" = "$(every_file "$src" | wc -l)" ] || fail "unchanged: the summary line is wrong: $(last_block)"
equal_to_source "unchanged, the first backup" "$first"
equal_to_source "unchanged, the second backup" "$second"

# Each kind of change gives the file a copy of its own; the earlier backup keeps what it held.
held=$(describe_tree "$second")
printf 'CONTENT\n' > "$src/content.txt"
chmod 0600 "$src/mode.txt"
chown 1234 "$src/owner.txt"
touch -d '2005-06-07 08:09:11' "$src/time.txt"
setfattr -n user.note -v changed "$src/xattr.txt"
backup_run "changed"
settle "$dest" 2002/01/0200
third=$copy
changed=$(printf '%s\n' content.txt mode.txt owner.txt time.txt xattr.txt)
[ "$(same_files "$second" "$third")" = "$(every_file "$src" | grep -vxF "$changed")" ] ||
    fail "changed: wrong files shared: $(diff <(same_files "$second" "$third") <(every_file "$src" | grep -vxF "$changed"))"
equal_to_source "changed" "$third"
[ "$(describe_tree "$second")" = "$held" ] || fail "changed: the earlier backup changed"
[ "$(cat "$second/content.txt")" = content ] || fail "changed: the earlier backup's content changed"

# Off, every file is a copy of its own (the source's own hard links kept as such).
# (Each run saves the settings it used, every key: the lines are added to the
# file as first written.)
{ cat "$scratch/settings.base"; echo "LINK_USE=0"; } > "$settings"
backup_run "LINK_USE=0"
settle "$dest" 2002/01/0300
independent=$copy
[ -z "$(same_files "$third" "$independent")" ] || fail "LINK_USE=0: files were shared"
[ "$(shared_count)" = 0 ] || fail "LINK_USE=0: the summary line is wrong: $(last_block)"
equal_to_source "LINK_USE=0" "$independent"
cp "$scratch/settings.base" "$settings"

# A run killed in the middle of a large file (its copy slowed by strace), then
# a run whose copy is whole, even where the torn copy is given the full size.
if command -v strace >/dev/null; then
    head -c $((160 << 20)) /dev/urandom > "$src/big.bin"
    chmod 0600 "$src/big.bin"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM strace -f -o /dev/null -e trace=copy_file_range \
        -e inject=copy_file_range:delay_exit=1000000 "$program/VelkoBackup" /AUTO &
    tracer=$!
    for _ in $(seq 1200); do
        [ -n "$(find "$dest" -name big.bin -size +0 2>/dev/null)" ] && break
        sleep 0.05
    done
    pkill -KILL -P "$tracer" -x VelkoBackup || true
    wait "$tracer" || true
    settle "$dest" 2002/01/0400
    killed=$copy
    if [ -f "$killed/big.bin" ]; then truncate -s $((160 << 20)) "$killed/big.bin"; fi
    backup_run "after a killed run"
    settle "$dest" 2002/01/0500
    whole=$copy
    cmp -s "$src/big.bin" "$whole/big.bin" || fail "after a killed run: the large file's copy is not whole"
    equal_to_source "after a killed run" "$whole"
else
    echo "no strace: the killed run is left out"
    backup_run "before retention"
    settle "$dest" 2002/01/0500
    whole=$copy
fi

# Retention deletes the months 2001 and 2002; the newest backup, moved into
# this month, shares with them and stays whole, and so does the run's own.
kept="$dest/$(date +%y%m)/$(date +%d)/$(printf '%02d00' $(( (10#$(date +%H) + 12) % 24 )))"
mkdir -p "$(dirname "$kept")"
mv "$(dirname "$whole")" "$kept"
settled+=("$kept")
whole="$kept/tree"
{ cat "$scratch/settings.base"; printf 'KILL_USE=1\nKILL_VAL=1\nKILL_MONTH=1\n'; } > "$settings"
backup_run "retention"
[ ! -e "$dest/2001" ] && [ ! -e "$dest/2002" ] || fail "retention: the old months are still there: $(last_block)"
equal_to_source "retention, the kept backup" "$whole"
settle "$dest" "$(date +%y%m)/$(date +%d)/$(printf '%02d30' $(( (10#$(date +%H) + 12) % 24 )))"
latest=$copy
equal_to_source "retention, the run's backup" "$latest"
[ -z "$(diff <(same_files "$whole" "$latest") <(every_file "$src"))" ] || fail "retention: the run did not share with the kept backup"

# Onto a destination others may write to, nobody plants the newest "backup":
# links in the places of a file and a folder, a copy of its own with the
# marks of root's file, and a hard link to a file of its own elsewhere.
# Nothing planted is shared or followed, and nothing outside changes, not
# even the status of nobody's file.
chmod 0755 "$scratch"
chmod 1777 "$dest"
planted="$dest/9912/31/2359/tree"
nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
nobody mkdir -p "$planted"
nobody ln -s /etc/passwd "$planted/content.txt"
nobody ln -s /etc "$planted/old"
nobody sh -c "echo TIME > '$planted/time.txt'"  # time.txt's size: only the owner differs
nobody touch -r "$src/time.txt" "$planted/time.txt"
nobodys="$scratch/nobodys"
mkdir "$nobodys"
chown nobody:nogroup "$nobodys"
nobody sh -c "echo nobody > '$nobodys/own' && ln '$nobodys/own' '$planted/mode.txt'"
settled+=("$dest/9912/31/2359")
outside=$(stat -c '%h %Y %z' /etc/passwd /etc "$nobodys/own")
backup_run "planted backup"
settle "$dest" 2002/02/0100
[ "$(shared_count)" = 0 ] || fail "planted backup: files were shared: $(last_block)"
equal_to_source "planted backup" "$copy"
[ "$(stat -c '%h %Y %z' /etc/passwd /etc "$nobodys/own")" = "$outside" ] ||
    fail "planted backup: something outside changed"

# exFAT holds no hard links: with modes, owner and times that would match,
# the link is refused and the file copied, silently.
if mount_exfat "$scratch/exfat" "$scratch/exfat.img"; then
    small="$scratch/data/small"
    mkdir -p "$small/sub"
    for name in a b sub/c; do echo "$name" > "$small/$name"; done
    make_program "$program" "$bin" "$scratch/exfat" "$small"
    backup_run "exFAT, first run"
    settle "$scratch/exfat" 2001/01/0100
    onto=$copy
    for name in a b sub/c; do
        chmod --reference="$onto/$name" "$small/$name"
        touch -r "$onto/$name" "$small/$name"
    done
    backup_run "exFAT, second run"
    settle "$scratch/exfat" 2001/01/0200
    again=$copy
    diff -r "$small" "$again" >/dev/null || fail "exFAT: the second backup differs: $(diff -rq "$small" "$again")"
    [ "$(shared_count)" = 0 ] || fail "exFAT: the summary line is wrong: $(last_block)"
else
    echo "no loop device or FUSE here: the exFAT runs are left out"
fi
finish
