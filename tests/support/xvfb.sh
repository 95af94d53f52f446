# shellcheck shell=bash disable=SC2034  # xvfb_pid and display are for the caller
# Sourced by the whole-program tests that need a display.
# start_xvfb FOLDER: starts a virtual X display that writes its number into
# FOLDER/display; sets xvfb_pid and display (the number). Fails when none came up.
start_xvfb() {
    Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$1/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$1/display" ] && break
        sleep 0.1
    done
    display=$(head -n 1 "$1/display")
    [ -n "$display" ]
}
# stop_programs PID...: ends the given programs, if any are still running, and
# waits for them.
stop_programs() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
