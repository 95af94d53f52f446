#!/usr/bin/env bash
# The real VelkoWatch on a desktop with a notification area but no
# notification service (it is missing, or has crashed): the notice of a failed
# scheduled run is refused by the bus, and the icon's balloon tells it as
# before. A StatusNotifierItem host hands balloons on as notification calls of
# its own kind (a warning icon, no actions), so the bus's monitor shows both.
# Usage: velkowatch_balloon_fallback_end_to_end.sh <VelkoWatch executable>
set -euo pipefail

watch_exe=$1
# shellcheck source-path=SCRIPTDIR source=tray_session.sh
source "$(dirname "$0")/tray_session.sh"
use_private_bus "$0" "$@"
command -v dbus-monitor >/dev/null || { echo "dbus-monitor is not installed"; exit 77; }

make_program_folder "$watch_exe"
calls="$scratch/notify.calls"
fail_shows=("$calls")

cat >"$folder/VelkoBackup" <<'STANDIN'
#!/bin/sh
[ "$*" = /AUTO ] || exit 0
mkdir -p "$(dirname "$0")/log"
{
    printf 'START=%s\r\n' "$(date +'%y/%m/%d %H:%M:%S')"
    printf '\tバックアップ先のフォルダが存在しません\r\n\tバックアップの作成に失敗しました\r\n'
    printf '\t処理時間=00:00:00\r\nEND=%s\r\n' "$(date +'%y/%m/%d %H:%M:%S')"
} >>"$(dirname "$0")/log/$(date +%y%m).log"
exit 1
STANDIN
chmod +x "$folder/VelkoBackup"

dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    >"$calls" 2>/dev/null &
session_pids+=($!)
start_tray_session "$scratch" no-notifications || fail "no session"
away_from_minute_end
run_minute=$(date -d '+1 minute' +%H%M)
save_settings "$folder" "$run_minute"
start_monitor "$folder" || fail "no monitor"

# The Nth call to the notification service as the bus's monitor shows it.
notify_call() { awk -v n="$1" 'BEGIN { RS = "method call " } NR == n + 1' "$calls"; }
two_calls() { [ "$(grep -c 'member=Notify' "$calls")" -ge 2 ]; }

await 900 two_calls || fail "no notice and no balloon for the failed run at $run_minute"
sleep 1  # room for a wrong third call
[ "$(grep -c 'member=Notify' "$calls")" = 2 ] || fail "expected the refused notice and one balloon"
notice=$(notify_call 1)
balloon=$(notify_call 2)
grep -q '^   string "velkowatch"$' <<<"$notice" || fail "the notice did not come first"
for part in VelkoBauck監視 バックアップの作成に失敗しました バックアップ先のフォルダが存在しません; do
    grep -q "$part" <<<"$balloon" || fail "the balloon lacks $part"
done
! grep -q '"velkowatch"' <<<"$balloon" || fail "the notice was sent twice, no balloon"
kill -0 "$watch_pid" 2>/dev/null || fail "VelkoWatch ended"
echo "the refused notice of the run at $run_minute went to the balloon"
