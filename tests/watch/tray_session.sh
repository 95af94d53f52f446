# shellcheck shell=bash disable=SC2034  # record, watch_*, item_*, scratch, folder are for the caller
# A desktop session for VelkoWatch, sourced by its whole-program tests and its
# benchmark: a virtual X display and, on the private session bus that the
# caller runs in (see use_private_bus), the stand-in StatusNotifierItem host
# and notification server of tray_host_standin.py.
#
# After start_tray_session SCRATCH and start_monitor PROGRAM:
#   $record          what the host saw (see tray_host_standin.py)
#   $watch_pid       the monitor, $watch_output what it printed
#   $item_name, $item_path   the monitor's icon on the bus

tray_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/xvfb.sh
. "$tray_session_dir/../support/xvfb.sh"
session_pids=()
session_mode=
record=
watch_output=
fail_shows=()

# Makes the scratch folder $scratch, removed when the script ends along with
# the session, and in it the program folder $folder (a path with a blank)
# holding a copy of VelkoWatch. Usage: make_program_folder VELKOWATCH
make_program_folder() {
    scratch=$(mktemp -d)
    folder="$scratch/Program Files"
    trap 'end_tray_session; rm -rf "$scratch"' EXIT
    mkdir -p "$folder"
    cp "$1" "$folder/VelkoWatch"
}

# Re-runs the calling script on a private session bus; 77 (skipped) when the
# tools of the session are missing. Usage: use_private_bus "$0" "$@"
use_private_bus() {
    local tool
    for tool in Xvfb dbus-run-session gdbus /usr/bin/python3; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
    done
    /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || {
        echo "python3-gi is not installed"
        exit 77
    }
    if [ -z "${VELKO_PRIVATE_BUS:-}" ]; then
        exec env VELKO_PRIVATE_BUS=1 dbus-run-session -- "$@"
    fi
}

# Ends the test with the message, and what the session saw: the host's
# record, the monitor's output and the files named in $fail_shows.
fail() {
    local file
    echo "FAIL: $*"
    for file in "$record" "$watch_output" "${fail_shows[@]}"; do
        echo "--- $file"
        cat "$file" 2>/dev/null || true
    done
    exit 1
}

end_tray_session() {
    stop_programs "${session_pids[@]}"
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

host_ready() { [ "$(grep -c '^name ' "$record" 2>/dev/null)" = "$1" ]; }

# Usage: start_tray_session SCRATCH [no-tray | no-notifications]
start_tray_session() {
    local scratch=$1 mode=${2:-} names=2
    record="$scratch/host.record"
    session_mode=$mode
    [ -z "$mode" ] || names=1
    /usr/bin/python3 "$tray_session_dir/tray_host_standin.py" "$record" ${mode:+"$mode"} &
    session_pids+=($!)
    await 50 host_ready "$names" || { echo "the stand-in host did not start"; return 1; }
    start_xvfb "$scratch" || { echo "Xvfb did not start"; return 1; }
    session_pids+=("$xvfb_pid")
    session_display=":$display"
}

# Starts PROGRAM/VelkoWatch as at a desktop login, with a runtime folder of
# its own, and waits for its icon where there is a notification area. What it
# prints goes to $watch_output.
start_monitor() {
    local session
    session=$(dirname "$record")
    watch_output="$session/watch.output"
    [ -d "$session/runtime" ] || mkdir -m 700 "$session/runtime"
    env -u QT_QPA_PLATFORM DISPLAY="$session_display" XDG_RUNTIME_DIR="$session/runtime" \
        "$1/VelkoWatch" >"$watch_output" 2>&1 &
    watch_pid=$!
    session_pids+=("$watch_pid")
    [ "$session_mode" != no-tray ] || return 0
    await 100 grep -q '^item ' "$record" || { echo "the icon was not registered"; return 1; }
    read -r _ item_name item_path < <(grep '^item ' "$record")
}

tip() {
    gdbus call --session --dest "$item_name" --object-path "$item_path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip
}

tip_has() { tip | grep -q "$1"; }

# The host reports a click on the icon as an activation.
activate_icon() {
    gdbus call --session --dest "$item_name" --object-path "$item_path" \
        --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
}

# Writes a settings file scheduling every day at the given times, as the
# settings window saves it: a new file renamed into place. Extra keys come
# from $extra_settings, one a line.
save_settings() {
    local folder=$1 index=0 time
    shift
    {
        printf '[Backup]\n'
        for day in MON TUE WED THU FRI SAT SUN; do printf 'WEEK_%s=1\n' "$day"; done
        printf 'GO_RND=1\n'
        for time in "$@"; do printf 'TIME0%d=%s\n' "$index" "$time"; index=$((index + 1)); done
        [ -z "${extra_settings:-}" ] || printf '%s\n' "$extra_settings"
    } >"$folder/VelkoBackup.INI.new"
    mv "$folder/VelkoBackup.INI.new" "$folder/VelkoBackup.INI"
}

# Times are whole minutes: leaves room before the next one begins.
away_from_minute_end() {
    local second
    second=$(date +%-S)
    if [ "$second" -ge 45 ]; then sleep $((61 - second)); fi
}
