#!/usr/bin/env bash
# The real VelkoWatch starting the real VelkoBackup /AUTO at its scheduled
# minute, with a destination the run cannot write into: the run fails with a
# non-zero exit status, and the monitor sends a notice to the desktop's
# notification service with the outcome line and the first reason line of the
# run's block in the month's log. Runs as an ordinary user (root writes
# everywhere), on the stand-in desktop session of tray_session.sh; with
# "no-tray" on a desktop without a notification area, where the monitor must
# run all the same and print nothing.
# Usage: velkowatch_failed_run_end_to_end.sh <folder of the built programs> [no-tray]
set -euo pipefail

bin=$(cd "$1" && pwd)
mode=${2:-}
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv is not installed"; exit 77; }
    # The checkout and the build may lie where nobody cannot enter (a clone
    # in /root): nobody runs copies of this script, what it sources and the
    # programs, from a scratch folder of its own.
    tests=$(cd "$(dirname "$0")/.." && pwd)
    as_nobody=$(mktemp -d)
    trap 'rm -rf "$as_nobody"' EXIT
    mkdir "$as_nobody/watch" "$as_nobody/support" "$as_nobody/bin"
    cp "$0" "$tests/watch/tray_session.sh" "$tests/watch/tray_host_standin.py" "$as_nobody/watch/"
    cp "$tests/support/xvfb.sh" "$as_nobody/support/"
    cp "$bin"/VelkoWatch "$bin"/VelkoBackup "$bin"/*.so "$as_nobody/bin/"
    chown -R nobody:nogroup "$as_nobody"
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp \
        "$as_nobody/watch/${0##*/}" "$as_nobody/bin" "$mode" || status=$?
    exit "$status"
fi
# shellcheck source-path=SCRIPTDIR source=tray_session.sh
source "$(dirname "$0")/tray_session.sh"
use_private_bus "$0" "$bin" "$mode"

scratch=$(mktemp -d)
folder="$scratch/Program Files"
trap 'end_tray_session; chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT

fail_shows=("$folder/log/$(date +%y%m).log")

mkdir -p "$folder" "$scratch/data/Docs" "$scratch/backup"
cp "$bin/VelkoWatch" "$bin/VelkoBackup" "$bin/libvelkobackup_windows.so" "$folder/"
[ -e "$bin/libunlha32.so" ] && cp "$bin/libunlha32.so" "$folder/"
printf 'hello\n' >"$scratch/data/Docs/a.txt"
chmod 555 "$scratch/backup"

start_tray_session "$scratch" ${mode:+"$mode"} || fail "no session"
away_from_minute_end
run_minute=$(date -d '+1 minute' +%H%M)
extra_settings="TO=$scratch/backup
FROM00=$scratch/data/Docs" save_settings "$folder" "$run_minute"
start_monitor "$folder" || fail "no monitor"
if [ "$mode" != no-tray ]; then
    tip_has "${run_minute:0:2}時 ${run_minute:2:2}分にBackupします" || fail "not armed: $(tip)"
fi

await 900 grep -q '^notify ' "$record" || fail "the failed run at $run_minute sent no notice"
sleep 1  # room for a wrong second notice
[ "$(grep -c '^notify ' "$record")" = 1 ] || fail "not one notice for one failed run"
[ "$(grep '^from ' "$record")" = 'from 1 VelkoWatch|velkowatch+pixels|default,Backup設定' ] ||
    fail "the notice does not come from VelkoWatch with its icon and action"
notice=$(grep '^notify ' "$record")
notice=${notice#notify * }
# The reason is the first detail line before the outcome, when the run
# names one; the outcome is the failure line.
reason=$(tr -d '\r' <"$folder"/log/*.log |
    awk -F'\t' '/^START=/ { n = 0 } /^\t/ && $2 != "バックアップの作成に失敗しました" &&
                 $2 !~ /^処理時間=/ && $2 !~ / を削除しました$/ && !n++ { print $2 }')
expected='VelkoBauck監視|バックアップの作成に失敗しました'
[ -z "$reason" ] || expected+="\\n$reason"
[ "$notice" = "$expected" ] || fail "wrong notice: $notice"
[ ! -s "$watch_output" ] || fail "the monitor printed something"
kill -0 "$watch_pid" 2>/dev/null || fail "VelkoWatch ended"
echo "the failed run at $run_minute sent: $notice"
