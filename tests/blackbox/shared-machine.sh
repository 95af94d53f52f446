#!/usr/bin/env bash
# `VelkoBackup /AUTO` run by root onto a destination that every user may write
# to (not sticky), with the ordinary user nobody planting things in it: links
# at every level the run makes, files at the archive's name. Nothing outside
# the destination changes, nobody reads nothing of root's private sources, and
# a run that could not save does not call itself done. Also: the modes of what
# the run makes under umask 000 and 022, locks held by others, and a file that
# grows while it is copied.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/faithful-copy-lib.sh"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to run as root and act as nobody"; exit 77; fi
scratch=$(mktemp -d)
holders=()
cleanup() {
    for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
chmod 0755 "$scratch"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
# The run's lock files go here, where the test can find them.
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Traced runs cannot run the sanitizer build's leak check.
export ASAN_OPTIONS=detect_leaks=0

# root's private source: a 0700 folder with a 0600 file.
secret="secret-of-root-$$"
src="$scratch/home/private"
mkdir -p "$src"
echo "$secret" > "$src/secret.txt"
chmod 0600 "$src/secret.txt"
chmod 0700 "$src"
# Where nobody's links point: nobody's own folder outside the destination.
outside="$scratch/outside"
mkdir -m 0777 "$outside"
chown nobody:nogroup "$outside"

# The run's dated names, for this minute and the next (the run may start in it).
yymm=$(date +%y%m)
dd=$(date +%d)
yymmdd=$(date +%y%m%d)
minutes="$(date +%H%M) $(date -d '+1 minute' +%H%M)"

# Usage: program FOLDER DESTINATION copy|archive
program() {
    make_program "$1" "$bin" "$2" "$src"
    cp "$bin/libunlha32.so" "$1/"
    if [ "$3" = archive ]; then echo "LHA_USE=1" >> "$1/VelkoBackup.INI"; fi
}
# A destination every user may write to, and not sticky.
open_destination() {
    mkdir -p "$1"
    chmod 0777 "$1"
}
last_block() { awk '/^START=/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }' "$1"; }
run() {  # FOLDER: the exit status is left in $status
    status=0
    run_auto "$1" || status=$?
}
nobody() { "${as_nobody[@]}" "$@"; }
snapshot() { find "$outside" -printf '%p %y %s %m %u\n' | sort; }

# What nobody can read of root's files below the folder: no archive, and no
# file that holds the secret.
leaked() {
    # find also names what nobody may not enter, and then fails: that is no leak.
    { nobody find "$1" -type f -readable ! -user nobody 2>/dev/null || true; } | while read -r f; do
        case "$f" in
            *.lzh) echo "$f" ;;
            *) if nobody grep -qF "$secret" "$f" 2>/dev/null; then echo "$f"; fi ;;
        esac
    done
}

# The plants, each run by nobody in the destination $d.
plant_month_link() { nobody ln -s "$outside" "$d/$yymm"; }
plant_day_link() { nobody mkdir -m 0777 "$d/$yymm"; nobody ln -s "$outside" "$d/$yymm/$dd"; }
plant_day_folder() { nobody mkdir -p "$d/$yymm/$dd"; nobody chmod 0777 "$d/$yymm" "$d/$yymm/$dd"; }
plant_minute_link() {
    plant_day_folder
    for m in $minutes; do nobody ln -s "$outside" "$d/$yymm/$dd/$m"; done
}
plant_top_link() {
    plant_day_folder
    for m in $minutes; do
        nobody mkdir -m 0777 "$d/$yymm/$dd/$m"
        nobody ln -s "$outside" "$d/$yymm/$dd/$m/private"
    done
}
plant_archive_link() {
    plant_day_folder
    for m in $minutes; do nobody ln -s "$outside/taken.lzh" "$d/$yymm/$dd/${yymmdd}_$m.lzh"; done
}
plant_archive_file() {
    plant_day_folder
    for m in $minutes; do nobody sh -c "echo planted > '$d/$yymm/$dd/${yymmdd}_$m.lzh'"; done
}

# name | mode | plant | exit status | a line of the block (extended regex)
cases=(
    "month link|copy|plant_month_link|1|/$yymm/ を作成できません: シンボリックリンクです"
    "day link|copy|plant_day_link|1|/$yymm/$dd/ を作成できません: シンボリックリンクです"
    "day link, archive|archive|plant_day_link|1|/$yymm/$dd/ を作成できません: シンボリックリンクです"
    "minute link|copy|plant_minute_link|1|/$yymm/$dd/[0-9]{4}/ を作成できません: シンボリックリンクです"
    "top folder link|copy|plant_top_link|1|/[0-9]{4}/private/ をコピーできません: File exists"
    "archive link|archive|plant_archive_link|1|${yymmdd}_[0-9]{4}.lzh に書き込めません: シンボリックリンクです"
    "planted archive|archive|plant_archive_file|1|${yymmdd}_[0-9]{4}.lzh に書き込めません: 他のユーザーのファイルです"
    "day folder of nobody's, copy|copy|plant_day_folder|0|バックアップ正常終了"
    "day folder of nobody's, archive|archive|plant_day_folder|0|バックアップ正常終了"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r name mode plant expected line <<<"$row"
    n=$((n + 1))
    d="$scratch/dest$n"
    open_destination "$d"
    program "$scratch/p$n" "$d" "$mode"
    "$plant"
    before=$(snapshot)
    run "$scratch/p$n"
    block=$(last_block "$scratch/p$n/log/$yymm.log")
    [ "$status" = "$expected" ] || fail "$name: exit status $status, not $expected: $block"
    grep -qE $'^\t'".*$line" <<<"$block" || fail "$name: no line like '$line' in: $block"
    if [ "$expected" != 0 ] && grep -q 'バックアップ正常終了' <<<"$block"; then
        fail "$name: a run that could not save reports success"
    fi
    [ "$(snapshot)" = "$before" ] || fail "$name: the folder outside the destination changed: $(snapshot)"
    read_by_nobody=$(leaked "$d")
    [ -z "$read_by_nobody" ] || fail "$name: nobody can read root's private files: $read_by_nobody"
    if [ "$plant" = plant_archive_file ]; then
        for f in "$d/$yymm/$dd/"*.lzh; do
            [ "$(cat "$f")" = planted ] && [ "$(stat -c %U "$f")" = nobody ] ||
                fail "$name: the planted file $f was taken over"
        done
    fi
done

# Modes whatever the umask: the run's folders 0755, the archive 0600, the log
# folder 0700 and the log 0600.
for mask in 000 022; do
    for mode in copy archive; do
        d="$scratch/modes-$mask-$mode"
        p="$scratch/p-modes-$mask-$mode"
        mkdir -p "$d"
        program "$p" "$d" "$mode"
        status=0
        (umask "$mask" && run_auto "$p") || status=$?
        [ "$status" = 0 ] || fail "umask $mask, $mode: exit status $status: $(cat "$p/log/"*.log)"
        expect_mode() {  # PATH MODE
            [ "$(stat -c %a "$1")" = "$2" ] || fail "umask $mask, $mode: $1 has mode $(stat -c %a "$1"), not $2"
        }
        expect_mode "$d/$yymm" 755
        expect_mode "$d/$yymm/$dd" 755
        if [ "$mode" = copy ]; then
            for m in "$d/$yymm/$dd/"*/; do expect_mode "$m" 755; done
        else
            for a in "$d/$yymm/$dd/"*.lzh; do expect_mode "$a" 600; done
        fi
        expect_mode "$p/log" 700
        expect_mode "$p/log/$yymm.log" 600
    done
done

# Locks held by nobody on what the runs used to lock (a day folder, the log
# folder) and on the program file: the run does not wait for them.
hold() {  # FILE [PREFIX...]: holds a lock on FILE until the test ends
    local file=$1
    shift
    # One process that takes the lock and then sleeps holding it, so that
    # ending it lets the lock go.
    "$@" bash -c 'exec 9<"$1" && flock 9 && exec sleep 100000' _ "$file" >/dev/null 2>&1 &
    holders+=($!)
    # Held once root can no longer take it.
    for _ in $(seq 600); do
        if ! flock -n "$file" true 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    fail "the lock on $file was never taken"
}
d="$scratch/dest-locks"
open_destination "$d"
program "$scratch/p-locks" "$d" archive
plant_day_folder
mkdir -m 0755 "$scratch/p-locks/log"
hold "$d/$yymm/$dd" "${as_nobody[@]}"
hold "$scratch/p-locks/log" "${as_nobody[@]}"
hold "$scratch/p-locks/VelkoBackup" "${as_nobody[@]}"
run "$scratch/p-locks"
[ "$status" = 0 ] || fail "locks of nobody's: exit status $status: $(last_block "$scratch/p-locks/log/$yymm.log")"

# A lock that stays taken (root's own, of a run that hangs) is waited for
# 30 seconds at most: the run fails with a line that says so and still ends
# its block, kept beside the log when the log's own lock is the one taken.
d="$scratch/dest-hung"
mkdir -p "$d/$yymm/$dd"
program "$scratch/p-hung" "$d" archive
mkdir -m 0700 "$scratch/p-hung/log"
lock_of() { echo "$XDG_RUNTIME_DIR/velkobackup/folder-$(stat -c %d "$1")-$(stat -c %i "$1").lock"; }
mkdir -p -m 0700 "$XDG_RUNTIME_DIR/velkobackup"
for folder in "$d/$yymm/$dd" "$scratch/p-hung/log"; do
    touch "$(lock_of "$folder")"
    hold "$(lock_of "$folder")"
done
run "$scratch/p-hung"
[ "$status" = 1 ] || fail "hung lock: exit status $status"
aside=$(ls "$scratch/p-hung/log/$yymm-unsaved-"*.log 2>/dev/null | head -n 1)
if [ -z "$aside" ]; then
    fail "hung lock: the block was not kept beside the log: $(ls "$scratch/p-hung/log")"
else
    grep -q 'をアーカイブできません: another command on this folder did not end in time' "$aside" ||
        fail "hung lock: no line about the lock: $(cat "$aside")"
    grep -q '^END=' "$aside" || fail "hung lock: the block has no end: $(cat "$aside")"
fi

# A file that someone keeps extending while it is copied (each copy call held
# up by the tracer) is copied at the size it had when opened, named in one
# line, and does not fail the run.
grow_src="$scratch/grow/data"
mkdir -p "$grow_src"
head -c 1048576 /dev/zero > "$grow_src/grow.bin"
d="$scratch/dest-grow"
mkdir -p "$d"
make_program "$scratch/p-grow" "$bin" "$d" "$grow_src"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 300 \
    strace -f -o /dev/null -e trace=copy_file_range -e inject=copy_file_range:delay_enter=300000 \
    "$scratch/p-grow/VelkoBackup" /AUTO &
runner=$!
# Grows at its own pace until the run ends (or 256 MiB, should it never end).
while kill -0 "$runner" 2>/dev/null && [ "$(stat -c %s "$grow_src/grow.bin")" -lt 268435456 ]; do
    head -c 65536 /dev/zero >> "$grow_src/grow.bin"
    sleep 0.02
done
wait "$runner" || status=$?
block=$(last_block "$scratch/p-grow/log/$yymm.log")
[ "$status" = 0 ] || fail "growing file: exit status $status: $block"
grep -qF $'\t'"$grow_src/grow.bin は保存中に変更されました" <<<"$block" ||
    fail "growing file: no line naming it: $block"
copy=$(find "$d" -name grow.bin)
if [ -n "$copy" ]; then
    [ "$(stat -c %s "$copy")" -ge 1048576 ] && [ "$(stat -c %s "$copy")" -lt "$(stat -c %s "$grow_src/grow.bin")" ] ||
        fail "growing file: a copy of $(stat -c %s "$copy") bytes of a file that grew to $(stat -c %s "$grow_src/grow.bin")"
else
    fail "growing file: not copied"
fi

finish
