# shellcheck shell=bash
# Shared by the scripts that run `VelkoBackup /AUTO` as an ordinary user: a
# scratch folder that user may enter, with a program folder in it, and fail,
# which counts the failed checks for the end of the script.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Usage: make_scratch_program BIN_DIR [MOUNTPOINT...]. Sets $scratch, open to
# every user, and $program, the program folder in it with the built
# VelkoBackup and its archiver. When the script ends, those of the MOUNTPOINTs
# (names below $scratch) that are mounted are unmounted and $scratch is
# removed, whatever rights the test took away inside it.
make_scratch_program() {
    local bin=$1
    shift
    scratch=$(mktemp -d)
    scratch_mounts=("$@")
    trap remove_scratch EXIT
    chmod 0755 "$scratch"
    program="$scratch/program"
    mkdir -p "$program"
    cp "$bin/VelkoBackup" "$bin/libunlha32.so" "$program/"
}

remove_scratch() {
    local mount
    for mount in "${scratch_mounts[@]}"; do
        if mountpoint -q "$scratch/$mount"; then umount "$scratch/$mount"; fi
    done
    chmod -R u+rwx "$scratch"
    rm -rf "$scratch"
}
