#!/usr/bin/env bash
# The cost of an unattended run itself: `VelkoBackup /AUTO` of one empty source
# in copy mode, started as cron starts it (an empty environment, no display),
# against `cp -a` of the same empty folder. Goal: at most 25 ms.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
work=$(scratch_folder startup)
trap 'rm -rf "$work"' EXIT

program="$work/program"
make_program "$program" "$build"
mkdir -p "$work/empty" "$work/dest"
write_settings "$program" "TO=$work/dest" "FROM00=$work/empty"

runs=21
ours=() theirs=()
for i in $(seq "$runs"); do
    rm -rf "$work/dest/"* "$work/cp"
    ours+=("$(time_of env -i "$program/VelkoBackup" /AUTO)")
    theirs+=("$(time_of env -i cp -a "$work/empty" "$work/cp")")
done
grep -q 'バックアップ正常終了' "$program"/log/*.log || { echo "the run failed"; exit 1; }
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
printf 'empty source   VelkoBackup /AUTO %.1f ms   cp -a %.1f ms   (median of %d; goal: at most 25 ms)\n' \
    "$(echo "$a * 1000" | bc -l)" "$(echo "$b * 1000" | bc -l)" "$runs"
