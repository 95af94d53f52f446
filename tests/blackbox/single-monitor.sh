#!/usr/bin/env bash
# A second VelkoWatch started from the same folder ends at once and leaves the
# first one running; a copy in another folder runs on its own.
set -euo pipefail
bin=$1
scratch=$(mktemp -d)
first=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/a" "$scratch/b"
cp "$bin/VelkoWatch" "$scratch/a/"
cp "$bin/VelkoWatch" "$scratch/b/"
export QT_QPA_PLATFORM=offscreen

"$scratch/a/VelkoWatch" & first=$!
sleep 2
kill -0 "$first" || { echo "FAIL: the first monitor did not keep running"; exit 1; }
timeout 20 "$scratch/a/VelkoWatch" || { echo "FAIL: the second monitor did not end at once ($?)"; exit 1; }
kill -0 "$first" || { echo "FAIL: the first monitor ended"; exit 1; }
if timeout 3 "$scratch/b/VelkoWatch"; then
    echo "FAIL: the monitor of another folder did not keep running"
    exit 1
fi
echo "single monitor: all checks passed"
