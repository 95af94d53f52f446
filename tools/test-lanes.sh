#!/usr/bin/env bash
# `make test` runs the plain suite, and the ASan+UBSan and TSan builds and
# suites, side by side rather than one after the other: the builds keep the
# cores busy, while the whole-program tests mostly wait for a scheduled
# minute to come. Each lane's lines carry its name; the exit status is the
# first failing lane's, and the lanes that failed are named at the end.
# Usage: test-lanes.sh NAME=COMMAND...   (a lane runs COMMAND with sh -c)
set -uo pipefail

names=()
pids=()
for lane in "$@"; do
    name=${lane%%=*}
    command=${lane#*=}
    (sh -c "$command" 2>&1 | sed -u "s/^/[$name] /") &
    names+=("$name")
    pids+=($!)
done

status=0
failed=()
for i in "${!pids[@]}"; do
    lane_status=0
    wait "${pids[$i]}" || lane_status=$?
    if [ "$lane_status" != 0 ]; then
        failed+=("${names[$i]}")
        [ "$status" != 0 ] || status=$lane_status
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
else
    echo "all test lanes passed: ${names[*]}"
fi
exit "$status"
