#!/usr/bin/env bash
# VelkoWatch at rest: its processor time and wake-ups over two minutes of idle
# waiting for a run hours away, then over ten seconds of waiting for a settings
# window, and its resident memory. It runs on a virtual X display with a
# stand-in StatusNotifierItem host on a private session bus (the one of the
# monitor's tests), so that the icon is really shown. IDLE_SECONDS shortens the
# idle part.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/watch/tray_session.sh
source "$here/../tests/watch/tray_session.sh"
use_private_bus "$0" "$@"
idle_seconds=${IDLE_SECONDS:-120}
work=$(scratch_folder monitor)
trap 'end_tray_session; rm -rf "$work"' EXIT

program="$work/program"
mkdir -p "$program"
cp "$build/bin/VelkoWatch" "$program/"
# The settings window stays open ten seconds.
printf '#!/bin/sh\n[ $# = 0 ] && sleep 10\nexit 0\n' >"$program/VelkoBackup"
chmod +x "$program/VelkoBackup"
save_settings "$program" "$(date -d '+3 hours' +%H%M)"

start_tray_session "$work"
start_monitor "$program"
sleep 3  # start-up done

# Processor time of the monitor in clock ticks, and its wake-ups (voluntary
# context switches of all its threads).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$watch_pid/stat"; }
wakeups() { cat /proc/"$watch_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
ticks_per_second=$(getconf CLK_TCK)

report() {  # label seconds ticks-before wakeups-before
    local ticks=$(($(cpu_ticks) - $3)) woken=$(($(wakeups) - $4))
    printf '%-34s %6.2f s CPU (%5.2f%%), %6.2f wake-ups/s\n' "$1" \
        "$(echo "$ticks / $ticks_per_second" | bc -l)" \
        "$(echo "100 * $ticks / $ticks_per_second / $2" | bc -l)" \
        "$(echo "$woken / $2" | bc -l)"
}

echo "idle for $idle_seconds s..."
ticks=$(cpu_ticks) woken=$(wakeups)
sleep "$idle_seconds"
report "idle, $idle_seconds s:" "$idle_seconds" "$ticks" "$woken"

ticks=$(cpu_ticks) woken=$(wakeups)
activate_icon
sleep 10
report "settings window open, 10 s:" 10 "$ticks" "$woken"

awk '/^VmRSS/ { printf "resident memory:                   %6.1f MiB\n", $2 / 1024 }' \
    "/proc/$watch_pid/status"
