# Helpers shared by the benchmark scripts.

# A scratch program folder holding the built tool, its archiver and a settings file.
# Usage: make_program DIR BUILD_DIR; then write_settings DIR KEY=VALUE...
make_program() {
    mkdir -p "$1"
    cp "$2/bin/VelkoBackup" "$2/bin/libvelkobackup_windows.so" "$1/"
    if [ -e "$2/bin/libunlha32.so" ]; then cp "$2/bin/libunlha32.so" "$1/"; fi
}

write_settings() {
    local program=$1
    shift
    { echo "[Backup]"; echo "TIME00=1200"; printf '%s\n' "$@"; } > "$program/VelkoBackup.INI"
}

# The path of a bench driver of the build, built now where it is missing.
# Usage: driver=$(bench_driver BUILD_DIR TARGET)
bench_driver() {
    local driver="$1/bin/$2"
    if [ ! -x "$driver" ] && ! cmake --build "$1" --target "$2" >/dev/null; then
        echo "the driver $2 is not part of the build (bench/)" >&2
        return 1
    fi
    echo "$driver"
}

# Seconds taken by a command, to the millisecond.
time_of() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {
    echo "scale=3; $1 / $2" | bc -l
}

# A scratch folder below bench/work, emptied now and removed when the script ends.
# Usage: work=$(scratch_folder NAME); the caller sets: trap 'rm -rf "$work"' EXIT
scratch_folder() {
    local folder="$here/work/$1"
    rm -rf "$folder"
    mkdir -p "$folder"
    echo "$folder"
}
