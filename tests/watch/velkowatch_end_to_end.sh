#!/usr/bin/env bash
# The real VelkoWatch on a virtual X display, in a program folder whose path
# holds a blank, beside a stand-in VelkoBackup that records its arguments. The
# settings file schedules the next minute; the stand-in must be started exactly
# once, with "/AUTO" as its only argument, and leave no zombie behind.
# Usage: velkowatch_end_to_end.sh <VelkoWatch executable>
set -euo pipefail

watch_exe=$1
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed"
    exit 77
fi

scratch=$(mktemp -d)
folder="$scratch/Program Files"
xvfb_pid=
watch_pid=
# shellcheck source-path=SCRIPTDIR source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
cleanup() {
    stop_programs "$watch_pid" "$xvfb_pid"
    rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$folder"
cp "$watch_exe" "$folder/VelkoWatch"
cat >"$folder/VelkoBackup" <<'STANDIN'
#!/bin/sh
printf '%s\n' "$#" "$@" >>"$(dirname "$0")/calls.log"
STANDIN
chmod +x "$folder/VelkoBackup"

# Times are whole minutes: plan the next one, but not so close that the monitor
# would only start once that minute has begun.
second=$(date +%-S)
if [ "$second" -ge 55 ]; then sleep $((61 - second)); fi
run_minute=$(date -d '+1 minute' +%H%M)
{
    printf '[Backup]\n'
    for day in MON TUE WED THU FRI SAT SUN; do printf 'WEEK_%s=1\n' "$day"; done
    printf 'GO_RND=1\nTIME00=%s\n' "$run_minute"
} >"$folder/VelkoBackup.INI"

start_xvfb "$scratch" || { echo "Xvfb did not start"; exit 1; }

# The program's own platform choice, as at a desktop login.
env -u QT_QPA_PLATFORM DISPLAY=":$display" "$folder/VelkoWatch" &
watch_pid=$!

for _ in $(seq 75); do
    [ -s "$folder/calls.log" ] && break
    kill -0 "$watch_pid" 2>/dev/null || { echo "VelkoWatch ended early"; exit 1; }
    sleep 1
done
sleep 3  # room for a second, wrong start

expected=$'1\n/AUTO'
actual=$(cat "$folder/calls.log" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
    echo "expected VelkoBackup to be started once with /AUTO, got:"
    printf '%s\n' "$actual"
    exit 1
fi
kill -0 "$watch_pid" 2>/dev/null || { echo "VelkoWatch ended after the start"; exit 1; }
if ps -o stat= --ppid "$watch_pid" | grep -q Z; then
    echo "VelkoWatch left a zombie child"
    exit 1
fi
echo "VelkoBackup /AUTO started once at $run_minute"
