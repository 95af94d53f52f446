#!/usr/bin/env bash
# The real VelkoWatch on a virtual X display and a private session bus, where a
# stand-in notification area speaks the StatusNotifierItem protocol (as KDE
# Plasma does) and serves balloons. Beside it a stand-in VelkoBackup: with
# "/AUTO" it writes a run block into the month's log and ends with the status
# the test has queued for it; without arguments it plays the settings window.
#
# In one monitor's life: started without a settings file it arms when the file
# appears; an activation of the icon opens the settings window; a settings file
# rewritten while it runs moves the tip, and the backups start at the new
# times; a run that succeeds shows no balloon, one that fails shows its outcome
# and reason; a click on that balloon opens the settings window.
# Usage: velkowatch_tray_end_to_end.sh <VelkoWatch executable>
set -euo pipefail

watch_exe=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb dbus-run-session gdbus /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || {
    echo "python3-gi is not installed"
    exit 77
}
if [ -z "${VELKO_PRIVATE_BUS:-}" ]; then
    exec env VELKO_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d)
folder="$scratch/Program Files"
record="$scratch/host.record"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- host record"; cat "$record" 2>/dev/null || true
    echo "--- program calls"; cat "$folder/calls.log" 2>/dev/null || true
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
await() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

mkdir -p "$folder"
cp "$watch_exe" "$folder/VelkoWatch"
cat >"$folder/VelkoBackup" <<'STANDIN'
#!/bin/bash
folder=$(dirname "$0")
echo "$(date +%H%M) $# $*" >>"$folder/calls.log"
[ "$*" = /AUTO ] || exit 0
status=$(head -n1 "$folder/statuses")
sed -i 1d "$folder/statuses"
mkdir -p "$folder/log"
{
    printf 'START=%s\r\n' "$(date +'%y/%m/%d %H:%M:%S')"
    printf '\t/backup/2001 を削除しました\r\n'
    if [ "$status" = 0 ]; then
        printf '\tバックアップ正常終了\r\n'
    else
        printf '\t/src/a をコピーできません: Permission denied\r\n'
        printf '\tバックアップの作成に失敗しました\r\n'
    fi
    printf '\t処理時間=00:00:00\r\nEND=%s\r\n' "$(date +'%y/%m/%d %H:%M:%S')"
} >>"$folder/log/$(date +%y%m).log"
exit "$status"
STANDIN
chmod +x "$folder/VelkoBackup"
printf '0\n1\n' >"$folder/statuses"

# As the settings window saves: a new file renamed into place.
save_settings() {
    {
        printf '[Backup]\n'
        for day in MON TUE WED THU FRI SAT SUN; do printf 'WEEK_%s=1\n' "$day"; done
        printf 'GO_RND=1\n'
        local index=0
        for time in "$@"; do printf 'TIME0%d=%s\n' "$index" "$time"; index=$((index + 1)); done
    } >"$folder/VelkoBackup.INI.new"
    mv "$folder/VelkoBackup.INI.new" "$folder/VelkoBackup.INI"
}

/usr/bin/python3 "$here/tray_host_standin.py" "$record" &
pids+=($!)
host_ready() { [ "$(grep -c '^name ' "$record" 2>/dev/null)" = 2 ]; }
await 50 host_ready || fail "the stand-in host did not start"

Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$scratch/display" 2>/dev/null &
pids+=($!)
await 50 test -s "$scratch/display" || fail "Xvfb did not start"
display=$(head -n1 "$scratch/display")

env -u QT_QPA_PLATFORM DISPLAY=":$display" "$folder/VelkoWatch" 2>/dev/null &
watch_pid=$!
pids+=("$watch_pid")
await 100 grep -q '^item ' "$record" || fail "the icon was not registered with the host"
read -r _ item_name item_path < <(grep '^item ' "$record")

tip() {
    gdbus call --session --dest "$item_name" --object-path "$item_path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip
}
tip_has() { tip | grep -q "$1"; }
# The settings window was started $1 times, the unattended run $2 times.
starts_are() {
    [ "$(grep -c '^[0-9]* 0 *$' "$folder/calls.log" 2>/dev/null)" = "$1" ] &&
        [ "$(grep -c ' 1 /AUTO$' "$folder/calls.log" 2>/dev/null)" = "$2" ]
}

await 50 tip_has 'ERR: Backup可能な曜日がありません' || fail "no error tip without settings: $(tip)"

# The host reports a click as an activation: it opens the settings window.
gdbus call --session --dest "$item_name" --object-path "$item_path" \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
await 50 starts_are 1 0 || fail "an activation did not open the settings window"

# Times are whole minutes: leave room before the next one begins.
second=$(date +%-S)
if [ "$second" -ge 45 ]; then sleep $((61 - second)); fi

# The file appears: the monitor arms.
save_settings 2359 0000
await 30 tip_has 'にBackupします' || fail "the monitor did not arm when the file appeared: $(tip)"

# Rewritten: the tip moves to the new first run.
first=$(date -d '+1 minute' +%H%M)
second_run=$(date -d '+2 minutes' +%H%M)
save_settings "$first" "$second_run"
await 30 tip_has "${first:0:2}時 ${first:2:2}分にBackupします" ||
    fail "the tip did not move to $first: $(tip)"

# The succeeding run at the first time, the failing one at the second.
await 1500 starts_are 1 2 || fail "the two unattended runs did not start"
expected_runs=$(printf '%s 1 /AUTO\n%s 1 /AUTO' "$first" "$second_run")
[ "$(grep ' /AUTO$' "$folder/calls.log")" = "$expected_runs" ] ||
    fail "the runs did not start at $first and $second_run"

balloon='VelkoBauck監視|バックアップの作成に失敗しました\n/src/a をコピーできません: Permission denied'
await 50 grep -q '^notify ' "$record" || fail "the failed run showed no balloon"
sleep 1  # room for a wrong second balloon
notices=$(grep '^notify ' "$record")
[ "$(wc -l <<<"$notices")" = 1 ] || fail "expected one balloon, for the failed run only"
[ "${notices#notify * }" = "$balloon" ] || fail "wrong balloon: $notices"

# A click on the balloon opens the settings window.
read -r _ notice_id _ <<<"$notices"
gdbus call --session --dest org.freedesktop.Notifications --object-path /StandIn \
    --method test.StandIn.ClickNotification "$notice_id" >/dev/null
await 50 starts_are 2 2 || fail "a click on the balloon did not open the settings window"

kill -0 "$watch_pid" 2>/dev/null || fail "VelkoWatch ended"
if ps -o stat= --ppid "$watch_pid" | grep -q Z; then fail "VelkoWatch left a zombie child"; fi
echo "armed on appearance, followed the rewrite, runs at $first and $second_run, one balloon"
