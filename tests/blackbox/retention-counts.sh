#!/usr/bin/env bash
# A settings file edited by hand may hold retention counts the settings window
# cannot show. Whatever starts the run (a scheduler without a display, or the
# monitor with one), the run uses the counts as the window shows them, 1 to 99,
# saves those, and never deletes the backup made earlier the same day.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
xvfb_pid=
source "$here/../support/xvfb.sh"
trap 'stop_programs $xvfb_pid; rm -rf "$scratch"' EXIT
program="$scratch/program"
mkdir -p "$program" "$scratch/data/Docs"
cp "$bin/VelkoBackup" "$bin/libunlha32.so" "$bin/libvelkobackup_windows.so" "$program/"
echo doc > "$scratch/data/Docs/a.txt"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

display=
start_xvfb "$scratch" || display=

# The backup folder of a day, some days ago.
day_folder() { date -d "$1 days ago" +%y%m/%d/0000; }
ages=(0 2 20 40 98 100)

# rule value in_months saved_value kept_ages...
cases=(
    "KILL -5 0 1 0"
    "KILL 0 0 1 0"
    "DEL 1 0 1 0"
    "DEL 99 0 99 0 2 20 40 98"
    "KILL 150 0 99 0 2 20 40 98"
    "KILL -2147483648 1 1 0 2 20"
    "DEL -2147483648 1 1 0 2 20"
)

run_case() {
    local how=$1 rule value months saved kept
    read -r rule value months saved kept <<<"$2"
    local case="$how: ${rule}_VAL=$value"
    rm -rf "$scratch/backup" "$program/log"
    for age in "${ages[@]}"; do mkdir -p "$scratch/backup/$(day_folder "$age")"; done
    cat > "$program/VelkoBackup.INI" <<INI
[Backup]
${rule}_USE=1
${rule}_VAL=$value
${rule}_MONTH=$months
TO=$scratch/backup
FROM00=$scratch/data/Docs
INI
    local environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    # Qt's X libraries leave memory behind at the end: not ours to find.
    [ "$how" = window ] && environment+=(DISPLAY=":$display" ASAN_OPTIONS=detect_leaks=0)
    "${environment[@]}" timeout 120 "$program/VelkoBackup" /AUTO 2>/dev/null || fail "$case: exit status $?"
    for age in "${ages[@]}"; do
        local folder="$scratch/backup/$(day_folder "$age")"
        if [[ " $kept " == *" $age "* ]]; then
            [ -d "$folder" ] || fail "$case: the backup of $age days ago was deleted"
        else
            [ -d "$folder" ] && fail "$case: the backup of $age days ago was kept"
        fi
    done
    grep -q "^${rule}_VAL=$saved"$'\r\\?$' "$program/VelkoBackup.INI" ||
        fail "$case: saved $(grep "^${rule}_VAL=" "$program/VelkoBackup.INI"), not $saved"
}

for row in "${cases[@]}"; do
    run_case windowless "$row"
    if [ -n "$display" ]; then run_case window "$row"; fi
done
[ -n "$display" ] || echo "no virtual display: the windowed runs are left out"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "retention counts: every run used the counts the window shows"
