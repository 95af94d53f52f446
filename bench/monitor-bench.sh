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
source "$here/common.sh"
if [ -z "${VELKO_PRIVATE_BUS:-}" ]; then
    exec env VELKO_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@" 2>/dev/null
fi
idle_seconds=${IDLE_SECONDS:-120}
work=$(scratch_folder monitor)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

program="$work/program"
mkdir -p "$program"
cp "$build/bin/VelkoWatch" "$program/"
# The settings window stays open ten seconds.
printf '#!/bin/sh\n[ $# = 0 ] && sleep 10\nexit 0\n' >"$program/VelkoBackup"
chmod +x "$program/VelkoBackup"
later=$(date -d '+3 hours' +%H%M)
{
    echo "[Backup]"
    for day in MON TUE WED THU FRI SAT SUN; do echo "WEEK_$day=1"; done
    echo "GO_RND=1"
    echo "TIME00=$later"
} >"$program/VelkoBackup.INI"

/usr/bin/python3 "$here/../tests/watch/tray_host_standin.py" "$work/host.record" &
pids+=($!)
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && grep -q '^item\|^name' "$work/host.record" 2>/dev/null && break
    sleep 0.1
done
env -u QT_QPA_PLATFORM DISPLAY=":$(head -n1 "$work/display")" "$program/VelkoWatch" &
watch_pid=$!
pids+=("$watch_pid")
for _ in $(seq 100); do grep -q '^item ' "$work/host.record" 2>/dev/null && break; sleep 0.1; done
read -r _ item_name item_path < <(grep '^item ' "$work/host.record")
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
gdbus call --session --dest "$item_name" --object-path "$item_path" \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
sleep 10
report "settings window open, 10 s:" 10 "$ticks" "$woken"

awk '/^VmRSS/ { printf "resident memory:                   %6.1f MiB\n", $2 / 1024 }' \
    "/proc/$watch_pid/status"
