#!/usr/bin/env bash
# A run stopped from outside (a shutdown's SIGTERM, a logout's SIGHUP, Ctrl+C's
# SIGINT) in the middle of a large file, in copy mode and in archive mode,
# without a display and with one: the program exits 1 within seconds, its
# block in the month's log is whole and says the backup was stopped, and no
# partial copy, archive or temporary file is left behind.
#
# The copy and the packing are slowed down by strace (a delay after each
# copy_file_range or read of the file) so that the signal surely comes while
# the file is being written; the script waits for that file to appear.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v strace >/dev/null || { echo "strace is missing"; exit 77; }
scratch=$(mktemp -d)
xvfb_pid=
source "$here/../support/xvfb.sh"
trap 'stop_programs $xvfb_pid; rm -rf "$scratch"' EXIT
program="$scratch/program"
mkdir -p "$program" "$scratch/data/Big"
cp "$bin/VelkoBackup" "$bin/libunlha32.so" "$bin/libvelkobackup_windows.so" "$program/"
head -c $((256 << 20)) /dev/urandom > "$scratch/data/Big/large.bin"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

display=
start_xvfb "$scratch" || display=

# run_and_stop MODE SIGNAL DISPLAYED
run_and_stop() {
    local mode=$1 signal=$2 displayed=$3 case="$1 $2 $3"
    rm -rf "$scratch/backup" "$program/log"
    mkdir -p "$scratch/backup"
    cat > "$program/VelkoBackup.INI" <<INI
[Backup]
LHA_USE=$([ "$mode" = archive ] && echo 1 || echo 0)
TO=$scratch/backup
FROM00=$scratch/data/Big
INI
    local slowed=copy_file_range written='-name large.bin'
    if [ "$mode" = archive ]; then slowed=pread64; written='-name .*.lzh.*'; fi
    local environment=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0)
    [ "$displayed" = window ] && environment+=(DISPLAY=":$display")
    "${environment[@]}" strace -f -o /dev/null -e trace=$slowed -e inject=$slowed:delay_exit=300000 \
        "$program/VelkoBackup" /AUTO &
    local tracer=$! backup=
    # The file is being written once it is there.
    for _ in $(seq 600); do
        [ -z "$backup" ] && backup=$(pgrep -P "$tracer" -x VelkoBackup || true)
        [ -n "$backup" ] && [ -n "$(find "$scratch/backup" $written 2>/dev/null)" ] && break
        sleep 0.05
    done
    [ -n "$backup" ] || { fail "$case: the run did not start"; wait "$tracer" || true; return; }
    kill -s "$signal" "$backup"
    local status=0
    wait "$tracer" || status=$?
    [ "$status" = 1 ] || fail "$case: exit status $status, not 1"
    local log
    log=$(cat "$program"/log/*.log 2>/dev/null | tr -d '\r')
    grep -q $'^\tバックアップを中断しました$' <<<"$log" || fail "$case: the log does not say the run was stopped: $log"
    grep -q $'^\t処理時間=' <<<"$log" || fail "$case: no processing time in the log"
    [ "$(grep -c '^END=' <<<"$log")" = 1 ] || fail "$case: the block has no END line"
    local left
    left=$(find "$scratch/backup" -type f)
    [ -z "$left" ] || fail "$case: left behind: $left"
}

for signal in TERM INT HUP; do
    for mode in copy archive; do
        run_and_stop "$mode" "$signal" windowless
    done
done
if [ -n "$display" ]; then
    run_and_stop copy TERM window
    run_and_stop archive HUP window
else
    echo "no virtual display: the windowed runs are left out"
fi

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "stop signals: all runs ended in order"
