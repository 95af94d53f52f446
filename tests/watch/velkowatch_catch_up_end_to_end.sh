#!/usr/bin/env bash
# The real VelkoWatch started after a scheduled minute that passed while it
# was not running, as after a computer was switched on: the settings were
# saved before that minute and the month's log holds no run after it. The
# monitor says so in its tip and starts the unattended backup once, two
# minutes after its start, then plans the next run. The stand-in VelkoBackup
# succeeds: no notice follows. On the stand-in desktop session of
# tray_session.sh, with the real clock.
# Usage: velkowatch_catch_up_end_to_end.sh <VelkoWatch executable>
set -euo pipefail

watch_exe=$1
# shellcheck source-path=SCRIPTDIR source=tray_session.sh
source "$(dirname "$0")/tray_session.sh"
use_private_bus "$0" "$@"

make_program_folder "$watch_exe"
mkdir "$folder/log"
fail_shows=("$folder/calls.log")

cat >"$folder/VelkoBackup" <<'STANDIN'
#!/bin/sh
echo "$(date +%H%M%S) $# $*" >>"$(dirname "$0")/calls.log"
STANDIN
chmod +x "$folder/VelkoBackup"

start_tray_session "$scratch" || fail "no session"
away_from_minute_end

# Every day at a minute five minutes ago and one an hour ahead (never within
# the test); saved ten minutes ago; last month's log holds an older run.
missed=$(date -d '-5 minutes' +%H%M)
ahead=$(date -d '+1 hour' +%H%M)
save_settings "$folder" "$missed" "$ahead"
touch -d '-10 minutes' "$folder/VelkoBackup.INI"
printf 'START=%s\r\n\tバックアップ正常終了\r\nEND=%s\r\n' \
    "$(date -d '-1 month' +'%y/%m/%d %H:%M:%S')" "$(date -d '-1 month' +'%y/%m/%d %H:%M:%S')" \
    >"$folder/log/$(date -d '-1 month' +%y%m).log"

started=$(date +%s)
start_monitor "$folder" || fail "no monitor"
await 50 tip_has '起動時に逃したBackupを実行します' || fail "the tip does not tell the catch-up: $(tip)"

await 1500 test -s "$folder/calls.log" || fail "the missed run was not made"
waited=$(($(date +%s) - started))
[ "$waited" -ge 119 ] || fail "the missed run came after $waited s, before the desktop settled"
[ "$(cut -d' ' -f2- "$folder/calls.log")" = '1 /AUTO' ] || fail "not one unattended start"

# The next run in the tip; no second start, and the good run sends no notice.
await 50 tip_has "${ahead:0:2}時 ${ahead:2:2}分にBackupします" || fail "no plan after the catch-up: $(tip)"
sleep 3
[ "$(wc -l <"$folder/calls.log")" = 1 ] || fail "the missed run was made twice"
! grep -q '^notify ' "$record" || fail "a good run sent a notice"
kill -0 "$watch_pid" 2>/dev/null || fail "VelkoWatch ended"
echo "the run missed at $missed was made $waited s after the start, once"
