#!/usr/bin/env bash
# Copy-mode runs of `VelkoBackup /AUTO` against `cp -a` of the same tree on the
# same file system, in the same run: 20,000 small files, four 256 MB files, and
# a 1 GiB sparse file holding 1 MiB of data (a VM image, a database). Then the
# cost of exclusion patterns: the small tree with twenty patterns that match
# nothing (every entry is matched, none is spared) against the same run without.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
work=$(scratch_folder copy)
trap 'rm -rf "$work"' EXIT

echo "building the trees..."
PYTHONPATH="$here" python3 - "$work/small" "$work/big" "$work/sparse" <<'PY'
import os, random, sys
from small_tree import make_small_tree
small, big, sparse = sys.argv[1], sys.argv[2], sys.argv[3]
random.seed(7)
make_small_tree(small, lambda f: ("dat", os.urandom(random.randint(1024, 8192))))
os.makedirs(big, exist_ok=True)
for i in range(4):
    with open(os.path.join(big, f"big{i}.bin"), "wb") as out:
        block = os.urandom(1 << 20)
        for _ in range(256):
            out.write(block)
os.makedirs(sparse, exist_ok=True)
with open(os.path.join(sparse, "disk.img"), "wb") as out:
    out.truncate(1 << 30)
    out.seek(500 << 20)
    out.write(os.urandom(1 << 20))
PY

program="$work/program"
make_program "$program" "$build"

# A run ends with its copy on the disk; so does the second peer, `cp -a` then `sync`.
copy_and_sync() {
    cp -a "$1" "$2" && sync
}

bench_tree() {
    local name=$1 runs=$2 ours=() theirs=() synced=()
    for i in $(seq "$runs"); do
        rm -rf "$work/dest" "$work/cp"; mkdir -p "$work/dest"; sync
        write_settings "$program" "TO=$work/dest" "FROM00=$work/$name"
        ours+=("$(time_of "$program/VelkoBackup" /AUTO)")
        grep -q 'バックアップ正常終了' "$program"/log/*.log || { echo "the run failed"; exit 1; }
        rm -rf "$program"/log
        theirs+=("$(time_of cp -a "$work/$name" "$work/cp")")
        rm -rf "$work/cp"; sync
        synced+=("$(time_of copy_and_sync "$work/$name" "$work/cp")")
    done
    local a b c
    a=$(printf '%s\n' "${ours[@]}" | median)
    b=$(printf '%s\n' "${theirs[@]}" | median)
    c=$(printf '%s\n' "${synced[@]}" | median)
    printf '%-6s VelkoBackup %.3f s   cp -a %.3f s   ratio %s   cp -a + sync %.3f s   ratio %s (median of %d)   space %s / %s MiB\n' \
        "$name" "$a" "$b" "$(ratio "$a" "$b")" "$c" "$(ratio "$a" "$c")" "$runs" \
        "$(du -sm "$work/dest" | cut -f1)" "$(du -sm "$work/cp" | cut -f1)"
}

# Twenty patterns of every form, none of which matches an entry of the tree.
patterns=('*.tmp' '*.o' '*~' '.cache/' 'cache/' 'node_modules/' 'build/*.o' 'dir000/sub9/'
          '/nowhere/*/x/' '**/obj/' 'dir*/sub[!0-6]/' 'file?.dat' '*.[ch]' 'Trash/' '*.iso'
          '/home/*/.cache/' 'a/**/b' '\[draft\]*' 'thumbnails/' '*.swp')

bench_patterns() {
    local runs=$1 plain=() excluding=() rows=() i
    for i in "${!patterns[@]}"; do rows+=("$(printf 'EXCL%02d=%s' "$i" "${patterns[$i]}")"); done
    for i in $(seq "$runs"); do
        for with in no yes; do
            rm -rf "$work/dest"; mkdir -p "$work/dest"; sync
            if [ "$with" = yes ]; then
                write_settings "$program" "TO=$work/dest" "FROM00=$work/small" "${rows[@]}"
                excluding+=("$(time_of "$program/VelkoBackup" /AUTO)")
            else
                write_settings "$program" "TO=$work/dest" "FROM00=$work/small"
                plain+=("$(time_of "$program/VelkoBackup" /AUTO)")
            fi
            grep -q 'バックアップ正常終了' "$program"/log/*.log || { echo "the run failed"; exit 1; }
            rm -rf "$program"/log
        done
    done
    local a b
    a=$(printf '%s\n' "${excluding[@]}" | median)
    b=$(printf '%s\n' "${plain[@]}" | median)
    printf 'small  20 patterns %.3f s   none %.3f s   ratio %s (median of %d)\n' "$a" "$b" "$(ratio "$a" "$b")" "$runs"
}

bench_tree small 5
bench_tree big 3
bench_tree sparse 3
bench_patterns 7
