#!/usr/bin/env bash
# The real VelkoWatch on a virtual X display and a private session bus, where a
# stand-in notification area speaks the StatusNotifierItem protocol (as KDE
# Plasma does) and serves notices. Beside it a stand-in VelkoBackup: with
# "/AUTO" it writes a run block into the month's log and ends with the status
# the test has queued for it; without arguments it plays the settings window.
#
# In one monitor's life: started without a settings file it arms when the file
# appears; an activation of the icon opens the settings window; a settings file
# rewritten while it runs moves the tip, and the backups start at the new
# times; a run that succeeds sends no notice, one that fails sends its outcome
# and reason; a click on that notice opens the settings window.
# Usage: velkowatch_tray_end_to_end.sh <VelkoWatch executable>
set -euo pipefail

watch_exe=$1
# shellcheck source-path=SCRIPTDIR source=tray_session.sh
source "$(dirname "$0")/tray_session.sh"
use_private_bus "$0" "$@"

make_program_folder "$watch_exe"
fail_shows=("$folder/calls.log")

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

start_tray_session "$scratch" || fail "no session"
start_monitor "$folder" || fail "no monitor"

# The settings window was started $1 times, the unattended run $2 times.
starts_are() {
    [ "$(grep -c '^[0-9]* 0 *$' "$folder/calls.log" 2>/dev/null)" = "$1" ] &&
        [ "$(grep -c ' 1 /AUTO$' "$folder/calls.log" 2>/dev/null)" = "$2" ]
}

await 50 tip_has 'ERR: Backup可能な曜日がありません' || fail "no error tip without settings: $(tip)"

# The host reports a click as an activation: it opens the settings window.
activate_icon
await 50 starts_are 1 0 || fail "an activation did not open the settings window"

away_from_minute_end

# The file appears: the monitor arms.
save_settings "$folder" 2359 0000
await 30 tip_has 'にBackupします' || fail "the monitor did not arm when the file appeared: $(tip)"

# Rewritten: the tip moves to the new first run.
first=$(date -d '+1 minute' +%H%M)
second_run=$(date -d '+2 minutes' +%H%M)
save_settings "$folder" "$first" "$second_run"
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
