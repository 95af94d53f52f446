# Shared by the faithful-copy scripts: a scratch program folder that runs
# `VelkoBackup /AUTO` as cron would, a source tree with every kind of metadata
# `cp -a` keeps, and a description of a tree to compare copies by.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$(basename "$0"): $failures check(s) failed"
        exit 1
    fi
    echo "$(basename "$0"): all checks passed"
}

# Usage: mount_exfat FOLDER IMAGE: a fresh 64 MiB exFAT file system on a loop
# device, through FUSE, at FOLDER. Sets $loop; false where neither is to be had.
# The caller unmounts FOLDER and detaches $loop.
mount_exfat() {
    mkdir -p "$1"
    truncate -s 64M "$2"
    mkfs.exfat "$2" >/dev/null
    loop=$(losetup -f --show "$2" 2>/dev/null) && mount.exfat-fuse "$loop" "$1" >/dev/null 2>&1
}

# Usage: release_scratch MOUNTPOINT...: for the EXIT trap. Unmounts those of
# the folders that are mounted, detaches $loop if one was set up, and removes
# $scratch.
release_scratch() {
    for m in "$@"; do if mountpoint -q "$m"; then umount "$m"; fi; done
    if [ -n "${loop:-}" ]; then losetup -d "$loop"; fi
    rm -rf "$scratch"
}

# Usage: make_program FOLDER BIN_DIR DESTINATION SOURCE
make_program() {
    mkdir -p "$1"
    cp "$2/VelkoBackup" "$1/"
    printf '[Backup]\nWEEK_MON=1\nTIME00=1200\nTO=%s\nFROM00=%s\n' "$3" "$4" > "$1/VelkoBackup.INI"
}

# Usage: run_auto FOLDER [COMMAND PREFIX...], e.g. setpriv to run as another user.
run_auto() {
    local program=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 "$@" "$program/VelkoBackup" /AUTO
}

# The copy of the source folder NAME below the run's dated folders.
find_copy() {
    find "$1" -mindepth 4 -maxdepth 4 -type d -name "$2" | head -n 1
}

# Usage: make_tree FOLDER. Owners 1234:2345 need root.
make_tree() {
    local t=$1
    mkdir -p "$t/priv" "$t/old/inner" "$t/tagged folder" "$t/acl"
    echo secret > "$t/priv/secret.txt"
    chmod 0700 "$t/priv"
    echo old > "$t/old/inner/file"
    echo owned > "$t/owned.txt"
    chown 1234:2345 "$t/owned.txt"
    cp /usr/bin/id "$t/setuid-id"
    chown 1234:2345 "$t/setuid-id"
    chmod 4755 "$t/setuid-id"
    echo tagged > "$t/tagged.txt"
    setfattr -n user.note -v 'ファイル' "$t/tagged.txt"
    setfattr -n user.note -v folder "$t/tagged folder"
    echo acl > "$t/acl/file"
    setfacl -m u:1234:rx "$t/acl"
    setfacl -d -m u:1234:rwx,g::rx "$t/acl"
    echo linked > "$t/hard1"
    ln "$t/hard1" "$t/hard2"
    ln -s owned.txt "$t/link"
    chown -h 1234:2345 "$t/link"
    # 1 GiB with 1 MiB of data in the middle.
    truncate -s 1G "$t/sparse.img"
    dd if=/dev/urandom of="$t/sparse.img" bs=1M count=1 seek=500 conv=notrunc status=none
    # Folders' times last: writing their contents changes them.
    touch -h -d '2001-02-03 04:05:06.123456789' "$t/old/inner/file" "$t/old/inner" "$t/old" "$t/link"
    touch -d '2010-01-01 00:00:00' "$t"
}

# One line per entry below FOLDER, leaving out paths that match EXCLUDE (an
# extended regular expression): the stat fields of tree_fields (kind, owner,
# mode, links, modification time), size of files, user xattrs and ACLs.
# Access times are left out: reading a source may change its own.
tree_fields='%F %u:%g %a %h %y'
describe_tree() {
    local folder=$1 exclude=${2:-^$} path
    (cd "$folder" && find . | LC_ALL=C sort | grep -Ev "$exclude" | while IFS= read -r path; do
        printf '%s | %s %s | %s | %s\n' "$path" "$(stat -c "$tree_fields" -- "$path")" \
            "$( [ -d "$path" ] || stat -c 'size %s' -- "$path")" \
            "$(getfattr -h -d -m '^user\.' -- "$path" 2>/dev/null | grep -v '^#' | tr '\n' ' ')" \
            "$( [ -L "$path" ] || getfacl -cp -- "$path" 2>/dev/null | tr '\n' ' ')"
    done)
}

# The first differing lines of two descriptions, or nothing.
compare_trees() {
    { diff <(describe_tree "$1" "${3:-^$}") <(describe_tree "$2" "${3:-^$}") || true; } | head -n 20
}
