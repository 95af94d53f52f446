#!/usr/bin/env bash
# Copy-mode runs that share unchanged files with the previous backup (LINK_USE=1)
# against the snapshot tools a Linux user would pick instead, on the same trees
# and the same file system in one run:
# - the second run over an unchanged tree of 20,000 small files against `cp -a`,
#   `cp -a` + `sync`, `rsync -a --link-dest=<previous>` and `cp -al <previous>`
#   then `rsync -a`, with the disk each new snapshot adds beyond the previous one;
# - the second run over an unchanged tree of four 256 MB files against
#   `cp -a` + `sync` and `rsync --link-dest`;
# - a run after 200 of the small files (1 %) got new content and times, against
#   `cp -a` and `rsync --link-dest`;
# - the first run (nothing to share) with LINK_USE=1 against LINK_USE=0;
# - the retention step deleting an old backup whose files a newer one shares,
#   then `sync`, against `rm -rf` + `sync` of rsync's previous snapshot, which
#   its next one shares alike.
# A run ends with what it wrote on the disk, so our times hold its sync; of the
# peers only `cp -a + sync` and `rm -rf + sync` do. Prints medians, the ratios
# and each ratio's goal with its verdict.
# Measures that write whole trees (first runs, `cp -a`) are taken FULL_ROUNDS
# times (default 1), the others ROUNDS times (default 3): where the file system
# discards freed blocks as it frees them, removing each full copy of the small
# tree again costs a minute.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
for tool in rsync cp du python3 bc; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (make deps installs it)"; exit 1; }
done
driver=$(bench_driver "$build" retention_bench)
work=$(scratch_folder snapshot)
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-3}
full_rounds=${FULL_ROUNDS:-1}

echo "building the trees..."
PYTHONPATH="$here" python3 - "$work/small" "$work/big" <<'PY'
import os, random, sys
from small_tree import make_small_tree
small, big = sys.argv[1], sys.argv[2]
random.seed(7)
make_small_tree(small, lambda f: ("dat", os.urandom(random.randint(1024, 8192))))
os.makedirs(big)
for i in range(4):
    with open(os.path.join(big, f"big{i}.bin"), "wb") as out:
        block = os.urandom(1 << 20)
        for _ in range(256):
            out.write(block)
PY

program="$work/program"
make_program "$program" "$build"

# One unattended run of the source $2 into the destination $1 with LINK_USE=$3;
# prints its seconds. The caller checks it with run_succeeded.
timed_run() {
    rm -rf "$program/log"
    write_settings "$program" "TO=$1" "FROM00=$2" "LINK_USE=$3"
    sync
    time_of "$program/VelkoBackup" /AUTO
}

run_succeeded() {
    grep -q 'バックアップ正常終了' "$program"/log/*.log && return
    echo "the run failed:"
    cat "$program"/log/*.log
    exit 1
}

# The run's own count of files copied and shared, where it logs one.
run_summary() {
    grep -h 'コピー .*件.*共有' "$program"/log/*.log | tail -1 | tr -d '\t\r' || echo "(no count of shared files in the log)"
}

# The program names a backup's folder yymm/dd/hhnn by the clock. The one backup
# below $1 moves to 2401/01/0900, an earlier run's folder, so that the next run
# writes a folder of its own and finds this one as the newest earlier backup.
age_backup() {
    local folders
    mapfile -t folders < <(find "$1" -mindepth 3 -maxdepth 3 -type d)
    [ "${#folders[@]}" = 1 ] || { echo "expected one backup below $1: ${folders[*]}"; exit 1; }
    mkdir -p "$1/2401/01"
    mv "${folders[0]}" "$1/2401/01/0900"
    rmdir "$(dirname "${folders[0]}")" "$(dirname "$(dirname "${folders[0]}")")"
}

# Every backup below $1 but the aged one.
drop_newer_backups() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name 2401 -exec rm -rf {} +
}

# Kilobytes on disk that $2 adds to $1: files both share count once.
added_kb() {
    du -sk "$1" "$2" | tail -1 | cut -f1
}

# Kilobytes a backup folder holds beyond the aged backup 2401 beside it.
added_beyond_aged_kb() {
    echo $(( $(du -sk "$1" | cut -f1) - $(du -sk "$1/2401" | cut -f1) ))
}

# "met" when the ratio $1 is at most the goal $2, "missed" otherwise.
verdict() {
    if [ "$(echo "$1 <= $2" | bc -l)" = 1 ]; then echo met; else echo missed; fi
}

# ratio A B GOAL: the ratio of A to B with its goal and verdict.
against_goal() {
    local r
    r=$(ratio "$1" "$2")
    printf '%.3f (goal <= %s: %s)' "$r" "$3" "$(verdict "$r" "$3")"
}

mib() {
    printf '%.1f' "$(echo "$1 / 1024" | bc -l)"
}

percent() {
    printf '%.2f' "$(echo "100 * $1 / $2" | bc -l)"
}

link_and_rsync() {
    cp -al "$1" "$3" && rsync -a "$2/" "$3/"
}

# One round: our run into $1 from $2 with only the aged backup to share from,
# then `rsync --link-dest` of $2 into $3/next against the snapshot
# $3/previous. Adds their seconds to the caller's arrays ours and linkdest,
# and sets its summary to our run's count.
next_runs() {
    drop_newer_backups "$1"
    ours+=("$(timed_run "$1" "$2" 1)")
    run_succeeded
    summary=$(run_summary)
    rm -rf "$3/next"
    sync
    linkdest+=("$(time_of rsync -a --link-dest="$3/previous" "$2/" "$3/next/")")
}

then_sync() {
    "$@" && sync
}

median_of() {
    printf '%s\n' "$@" | median
}

# "median of N", or "once".
taken() {
    if [ "$1" = 1 ]; then echo once; else echo "median of $1"; fi
}

# The backup below $1 that is not the aged one.
newer_backup() {
    local folders
    mapfile -t folders < <(find "$1" -mindepth 3 -maxdepth 3 -type d ! -path "$1/2401/*")
    [ "${#folders[@]}" = 1 ] || { echo "expected one newer backup below $1: ${folders[*]}" >&2; exit 1; }
    echo "${folders[0]}"
}


# The first run, nothing to share: LINK_USE=1 against LINK_USE=0 on an empty
# destination, after one run that is not timed (the first write of a whole
# tree after it was made costs more), then in turns so that neither always
# meets the warmer caches. The last backup with LINK_USE=1 stays as the
# earlier backup of the runs below.
bench_first_run() {
    local linked=() plain=() i setting
    mkdir "$work/warm-up"
    timed_run "$work/warm-up" "$work/small" 0 >/dev/null
    run_succeeded
    rm -rf "$work/warm-up"
    for i in $(seq "$full_rounds"); do
        for setting in $(( i % 2 )) $(( (i + 1) % 2 )); do
            rm -rf "$work/first-$setting"; mkdir "$work/first-$setting"
            if [ "$setting" = 1 ]; then
                linked+=("$(timed_run "$work/first-1" "$work/small" 1)")
            else
                plain+=("$(timed_run "$work/first-0" "$work/small" 0)")
            fi
            run_succeeded
        done
    done
    mv "$work/first-1" "$work/dest-small"
    age_backup "$work/dest-small"
    local a b
    a=$(median_of "${linked[@]}")
    b=$(median_of "${plain[@]}")
    printf 'first run, small   LINK_USE=1 %.3f s   LINK_USE=0 %.3f s   ratio %s (%s)\n' \
        "$a" "$b" "$(against_goal "$a" "$b" 1.05)" "$(taken "$full_rounds")"
}

# The second run over the unchanged tree $1 against its peers. The first copy
# of `cp -a` is the peers' previous snapshot; the destination keeps the aged
# backup and the last second one.
bench_unchanged() {
    local name=$1 goal=$2 dest="$work/dest-$1" peer="$work/peer-$1" source="$work/$1"
    local ours=() copied=() synced=() linkdest=() rsnap=() i
    local ours_kb linkdest_kb rsnap_kb summary
    if [ ! -d "$dest" ]; then
        mkdir "$dest"
        timed_run "$dest" "$source" 1 >/dev/null
        run_succeeded
        age_backup "$dest"
    fi
    mkdir "$peer"
    for i in $(seq "$full_rounds"); do
        copied+=("$(time_of cp -a "$source" "$peer/copy")")
        if [ -d "$peer/previous" ]; then rm -rf "$peer/copy"; else mv "$peer/copy" "$peer/previous"; fi
        sync
        synced+=("$(time_of then_sync cp -a "$source" "$peer/copy")")
        rm -rf "$peer/copy"
    done
    for i in $(seq "$rounds"); do
        next_runs "$dest" "$source" "$peer"
        ours_kb=$(added_beyond_aged_kb "$dest")
        linkdest_kb=$(added_kb "$peer/previous" "$peer/next")
        rm -rf "$peer/next"; sync
        rsnap+=("$(time_of link_and_rsync "$peer/previous" "$source" "$peer/next")")
        rsnap_kb=$(added_kb "$peer/previous" "$peer/next")
    done
    local a b c d e tree_kb
    a=$(median_of "${ours[@]}")
    b=$(median_of "${copied[@]}")
    c=$(median_of "${synced[@]}")
    d=$(median_of "${linkdest[@]}")
    e=$(median_of "${rsnap[@]}")
    tree_kb=$(du -sk "$source" | cut -f1)
    printf 'second run, %-6s VelkoBackup %.3f s (%s)   %s\n' "$name" "$a" "$(taken "$rounds")" "$summary"
    printf '    cp -a %.3f s   cp -a + sync %.3f s (%s)   rsync --link-dest %.3f s   cp -al + rsync %.3f s (%s)\n' \
        "$b" "$c" "$(taken "$full_rounds")" "$d" "$e" "$(taken "$rounds")"
    if [ "$name" = small ]; then
        printf '    ratio to cp -a %s   to cp -a + sync %.3f\n' "$(against_goal "$a" "$b" "$goal")" "$(ratio "$a" "$c")"
    else
        printf '    ratio to cp -a + sync %s   to cp -a %.3f\n' "$(against_goal "$a" "$c" "$goal")" "$(ratio "$a" "$b")"
    fi
    local share
    share="$(percent "$ours_kb" "$tree_kb") % of the tree"
    if [ "$name" = small ]; then share="$share (goal <= 2: $(verdict "$(percent "$ours_kb" "$tree_kb")" 2))"; fi
    printf '    disk added: ours %s MiB = %s   rsync --link-dest %s MiB   cp -al + rsync %s MiB   tree %s MiB\n' \
        "$(mib "$ours_kb")" "$share" "$(mib "$linkdest_kb")" "$(mib "$rsnap_kb")" "$(mib "$tree_kb")"
}

# 200 of the small files, one a folder, get new content and a new time.
change_one_percent() {
    python3 - "$work/small" <<'PY'
import os, sys
for d in range(200):
    path = os.path.join(sys.argv[1], f"dir{d:03}", f"sub{d % 7}", "file000.dat")
    with open(path, "wb") as out:
        out.write(os.urandom(1024 + 37 * d))
PY
}

# A run after 1 % of the small files changed, sharing the rest with the aged
# backup of the unchanged tree, against `cp -a` and `rsync --link-dest`.
bench_changed() {
    local dest="$work/dest-small" peer="$work/peer-small" source="$work/small"
    local ours=() copied=() linkdest=() i summary
    change_one_percent
    for i in $(seq "$full_rounds"); do
        sync
        copied+=("$(time_of cp -a "$source" "$peer/copy")")
        rm -rf "$peer/copy"
    done
    for i in $(seq "$rounds"); do
        next_runs "$dest" "$source" "$peer"
    done
    local a b c
    a=$(median_of "${ours[@]}")
    b=$(median_of "${copied[@]}")
    c=$(median_of "${linkdest[@]}")
    printf '1 %% changed, small VelkoBackup %.3f s (%s)   %s\n' "$a" "$(taken "$rounds")" "$summary"
    printf '    cp -a %.3f s (%s)   rsync --link-dest %.3f s (%s)   ratio to cp -a %s\n' \
        "$b" "$(taken "$full_rounds")" "$c" "$(taken "$rounds")" "$(against_goal "$a" "$b" 0.3)"
}

# The retention step deleting the aged backup of the small tree, whose files
# the newer backup beside it shares, against `rm -rf` of rsync's previous
# snapshot, which its next one shares alike; both then sync. The first round
# deletes the backups the runs made; later ones a `cp -al` of the newer, which
# shares every file the same way.
bench_deletion() {
    local dest="$work/dest-small" peer="$work/peer-small" ours=() theirs=() i newer files
    newer=$(newer_backup "$dest")
    files=$(find "$work/small" -type f | wc -l)
    for i in $(seq "$rounds"); do
        if [ ! -d "$dest/2401" ]; then
            mkdir -p "$dest/2401/01/0900"
            cp -al "$newer/small" "$dest/2401/01/0900/small"
        fi
        [ -d "$peer/previous" ] || cp -al "$peer/next" "$peer/previous"
        sync
        if (( i % 2 )); then
            ours+=("$(time_of then_sync "$driver" "$dest")")
            theirs+=("$(time_of then_sync rm -rf "$peer/previous")")
        else
            theirs+=("$(time_of then_sync rm -rf "$peer/previous")")
            ours+=("$(time_of then_sync "$driver" "$dest")")
        fi
        if [ -e "$dest/2401" ] || [ -e "$peer/previous" ]; then
            echo "the old backup was not deleted"
            exit 1
        fi
        if [ "$(find "$newer" -type f | wc -l)" != "$files" ]; then
            echo "deleting the old backup took files of the newer one"
            exit 1
        fi
    done
    local a b
    a=$(median_of "${ours[@]}")
    b=$(median_of "${theirs[@]}")
    printf 'deleting a shared backup of %d files: retention + sync %.3f s   rm -rf + sync %.3f s   ratio %s (%s)\n' \
        "$files" "$a" "$b" "$(against_goal "$a" "$b" 1.1)" "$(taken "$rounds")"
}

bench_first_run
bench_unchanged small 0.25
bench_changed
bench_deletion
bench_unchanged big 0.05
