#!/usr/bin/env bash
# A second VelkoWatch started from the same folder ends at once and leaves the
# first one running; a copy in another folder runs on its own. From one
# installed folder, two users each have their monitor, and a lock another user
# holds on the program file stops neither.
set -euo pipefail
bin=$1
scratch=$(mktemp -d)
first=
holder=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
mkdir -p "$scratch/a" "$scratch/b"
cp "$bin/VelkoWatch" "$scratch/a/"
cp "$bin/VelkoWatch" "$scratch/b/"
export QT_QPA_PLATFORM=offscreen
# The monitor's lock lives in the user's runtime folder.
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Ends only when the monitor is still running after a few seconds.
keeps_running() {
    local status=0
    timeout 3 "$@" || status=$?
    [ "$status" = 124 ]
}

"$scratch/a/VelkoWatch" & first=$!
sleep 2
kill -0 "$first" || { echo "FAIL: the first monitor did not keep running"; exit 1; }
timeout 20 "$scratch/a/VelkoWatch" || { echo "FAIL: the second monitor did not end at once ($?)"; exit 1; }
kill -0 "$first" || { echo "FAIL: the first monitor ended"; exit 1; }
keeps_running "$scratch/b/VelkoWatch" || { echo "FAIL: the monitor of another folder did not keep running"; exit 1; }

if [ "$(id -u)" = 0 ]; then
    # nobody, with a home and a runtime folder of its own, holds a lock on the
    # program file that root's monitor runs from.
    mkdir -p "$scratch/nobody/runtime"
    chmod 0700 "$scratch/nobody/runtime"
    chown -R nobody:nogroup "$scratch/nobody"
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups
               env HOME="$scratch/nobody" XDG_RUNTIME_DIR="$scratch/nobody/runtime" XDG_CONFIG_HOME= XDG_STATE_HOME=)
    "${as_nobody[@]}" bash -c 'exec 9<"$1" && flock 9 && exec sleep 100000' _ "$scratch/a/VelkoWatch" \
        >/dev/null 2>&1 & holder=$!
    until ! flock -n "$scratch/a/VelkoWatch" true 2>/dev/null; do sleep 0.1; done
    kill -0 "$first" || { echo "FAIL: root's monitor ended when nobody locked its program"; exit 1; }
    keeps_running "${as_nobody[@]}" "$scratch/a/VelkoWatch" ||
        { echo "FAIL: nobody's monitor from root's folder did not keep running beside root's"; exit 1; }
fi
echo "single monitor: all checks passed"
