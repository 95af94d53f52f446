#!/usr/bin/env bash
# The retention step deleting a month of copy-mode backups (30 days x 4 runs x
# 200 small files in nested folders) against `rm -rf` of an identical tree, on
# the same file system in the same run. Prints medians, the ratio and the
# driver's peak memory. The trees are synced first: old backups lie on disk.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
driver=$(bench_driver "$build" retention_bench)
work=$(scratch_folder retention)
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-5}

echo "building the month..."
python3 - "$work/template/2401" <<'PY'
import os, sys
month = sys.argv[1]
for day in range(1, 31):
    for run in ("0900", "1200", "1500", "1800"):
        for source in ("Docs", "Mail"):
            for sub in range(5):
                folder = os.path.join(month, f"{day:02}", run, source, f"sub{sub}")
                os.makedirs(folder)
                for f in range(20):
                    with open(os.path.join(folder, f"file{f:02}.txt"), "wb") as out:
                        out.write(b"x" * (100 + 37 * f))
PY
files=$(find "$work/template" -type f | wc -l)

ours=() theirs=()
for i in $(seq "$rounds"); do
    rm -rf "$work/ours" "$work/rm"
    cp -a "$work/template" "$work/ours"
    cp -a "$work/template" "$work/rm"
    sync
    # Alternate who goes first, so that neither always meets the warmer caches.
    if (( i % 2 )); then
        ours+=("$(time_of "$driver" "$work/ours")")
        theirs+=("$(time_of rm -rf "$work/rm/2401")")
    else
        theirs+=("$(time_of rm -rf "$work/rm/2401")")
        ours+=("$(time_of "$driver" "$work/ours")")
    fi
    if [ -e "$work/ours/2401" ] || [ -e "$work/rm/2401" ]; then
        echo "a month was not deleted"
        exit 1
    fi
done

peak_of() {
    rm -rf "$work/memory"
    cp -a "$work/template" "$work/memory"
    { /usr/bin/time -f %M "$@" >/dev/null; } 2>&1 | tail -1
}
peak=$(peak_of "$driver" "$work/memory")
rm_peak=$(peak_of rm -rf "$work/memory/2401")

a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
printf 'month of %d files: retention %.3f s   rm -rf %.3f s   ratio %s (median of %d)\n' \
    "$files" "$a" "$b" "$(ratio "$a" "$b")" "$rounds"
printf 'peak memory: retention %s KB   rm -rf %s KB\n' "$peak" "$rm_peak"
