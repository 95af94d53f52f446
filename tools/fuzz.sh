#!/usr/bin/env bash
# `make fuzz`: runs every fuzz target of a clang build for a while, one after
# the other, and says how far each got. New inputs that reach new code are
# kept in <build>/corpus/<target>/ (read again by the next `make fuzz`); the
# seeds in fuzz/corpus/<target>/ are only read. An input that breaks a
# property is kept as <build>/crashes/<target>/crash-*: mend the fault and add
# the input to the target's seed corpus, where every test run replays it.
# Usage: fuzz.sh <clang build folder> <seconds a target> [target...]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
seeds=$(cd "$(dirname "$0")/../fuzz/corpus" && pwd)
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
    for program in "$build"/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

summary=()
failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    log="$build/fuzz-$target.log"
    echo "== $target: ${seconds} s"
    status=0
    (cd "$crashes" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$seeds/$target") >"$log" 2>&1 || status=$?
    # libFuzzer's last status line: "#<runs> ... cov: <edges> ft: <features> corp: ... exec/s: <n>"
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
    rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$last" || true)
    line="$target: ${runs:-?} runs, ${rate:-?} exec/s, ${cov:-no coverage line}"
    if [ "$status" != 0 ]; then
        line+=" -- FAILED (see $log and $crashes)"
        failed=1
        tail -40 "$log"
    fi
    echo "$line"
    summary+=("$line")
done
echo
echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
