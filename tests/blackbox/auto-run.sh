#!/usr/bin/env bash
# Runs the built `VelkoBackup /AUTO` as cron would (no display) in a scratch
# program folder whose path has a blank, and checks the copy byte for byte, the
# run log, concurrent runs, the exit status of each outcome and an unwritable
# settings file.
set -euo pipefail
bin=$1
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
program="$scratch/my programs"
mkdir -p "$program" "$scratch/backup"
cp "$bin/VelkoBackup" "$program/"
[ -e "$bin/libunlha32.so" ] && cp "$bin/libunlha32.so" "$program/"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A source with the kinds of entries a home folder holds.
src="$scratch/data/文書 Docs"
mkdir -p "$src/sub/deeper" "$src/empty folder" "$src/表"
printf 'hello\n' > "$src/a.txt"
head -c 300000 /dev/urandom > "$src/sub/random.bin"
printf 'x' > "$src/sub/deeper/.hidden"
printf 'ro' > "$src/表/readonly.txt"; chmod 0444 "$src/表/readonly.txt"
: > "$src/zero"
ln -s ../a.txt "$src/sub/link"
mkfifo "$src/pipe"

cat > "$program/VelkoBackup.INI" <<INI
[Backup]
WEEK_MON=1
TIME00=1200
TO=$scratch/backup
FROM00=$src
INI

run_auto() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 "$program/VelkoBackup" /AUTO
}

# One run as cron starts it (an empty environment): exit status 0, not a word
# on the terminal, an exact copy, one log block.
said=$(env -i timeout 120 "$program/VelkoBackup" /AUTO 2>&1) || fail "exit status $? of the unattended run"
[ -z "$said" ] || fail "the unattended run printed: $said"
copy=$(find "$scratch/backup" -mindepth 4 -maxdepth 4 -type d -name '文書 Docs' | head -n 1)
if [ -z "$copy" ]; then
    fail "no copy made below $scratch/backup"
else
    # diff cannot compare FIFOs; the pipe is checked on its own below.
    diff -r --no-dereference -x pipe "$src" "$copy" >/dev/null || fail "the copy differs from the source"
    [ "$(stat -c %a "$copy/表/readonly.txt")" = 444 ] || fail "permission bits not kept"
    [ "$(stat -c %Y "$copy/sub/random.bin")" = "$(stat -c %Y "$src/sub/random.bin")" ] ||
        fail "modification time not kept"
    [ -L "$copy/sub/link" ] || fail "the link was not copied as a link"
    [ -p "$copy/pipe" ] || fail "the FIFO was not made anew"
fi
log=$(ls "$program/log/"*.log 2>/dev/null | head -n 1)
[ -n "$log" ] || fail "no run log"
# The block with every digit written as 9.
expected=$'START=99/99/99 99:99:99\r\n\tコピー 9 件 (9.9 MB)、共有 9 件\r\n\tバックアップ正常終了\r\n\t処理時間=99:99:99\r\nEND=99/99/99 99:99:99\r'
[ "$(sed 's/[0-9]/9/g' "$log")" = "$expected" ] || fail "the log block is not as expected: $(cat -A "$log")"
grep -q '^WEEK_TUE=1' "$program/VelkoBackup.INI" || fail "the run did not save the settings"

# Four runs at once: every block whole and kept, none lost.
rm -rf "$scratch/backup/"*
for i in 1 2 3 4; do run_auto & done
wait
starts=$(grep -c '^START=' "$log")
ends=$(grep -c '^END=' "$log")
[ "$starts" = 5 ] && [ "$ends" = 5 ] || fail "concurrent runs lost lines: $starts START, $ends END"
awk '/^START=/ { if (open) bad = 1; open = 1 } /^END=/ { if (!open) bad = 1; open = 0 }
     END { exit bad || open }' "$log" || fail "concurrent runs interleaved their blocks"

# Success is logged only once the copy is on disk: the destination's file
# system is synced before the month's log is written.
rm -rf "$scratch/backup/"*
trace="$scratch/trace"
# (A sanitizer build's leak check cannot run under a tracer.)
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 \
    strace -f -o "$trace" -e trace=syncfs,openat "$program/VelkoBackup" /AUTO || fail "the traced run failed"
synced=$(grep -n 'syncfs(.*= 0$' "$trace" | head -n 1 | cut -d: -f1)
logged=$(grep -n 'openat(.*/log/\.[0-9]*\.log\.' "$trace" | head -n 1 | cut -d: -f1)
[ -n "$synced" ] && [ -n "$logged" ] && [ "$synced" -lt "$logged" ] ||
    fail "no sync of the destination before the log was written (sync at line ${synced:-none}, log at ${logged:-none})"

# A display named but no windows module beside the program: the scheduled
# backup still runs, without windows.
rm -rf "$scratch/backup/"*
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:99 timeout 120 "$program/VelkoBackup" /AUTO 2>/dev/null || status=$?
[ "$status" = 0 ] || fail "exit status $status with a display named and no windows module"
[ "$(grep -c '^START=' "$log")" = 7 ] || fail "no run with a display named and no windows module"

# A backup that fails exits 1: an ordinary user whose destination is not theirs.
if [ "$(id -u)" = 0 ]; then
    rm -rf "$scratch/backup/"*
    chmod 0755 "$scratch"
    chown -R nobody "$program"
    status=0
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program/VelkoBackup" /AUTO || status=$?
    [ "$status" = 1 ] || fail "exit status $status of a failed backup"
    tail -n 3 "$log" | head -n 1 | grep -q $'^	バックアップの作成に失敗しました' || fail "no failure line: $(tail -n 4 "$log")"
    tail -n 4 "$log" | head -n 1 | grep -q $'^\t'"$scratch/backup/.* を作成できません: Permission denied" ||
        fail "the failure is not named with its path and reason: $(tail -n 4 "$log")"
    chown -R root "$program"
else
    echo "note: not root, so the run as an ordinary user is left out"
fi

# A run the settings check refuses exits 2.
sed -i "s|^FROM00=.*|FROM00=$scratch/missing|" "$program/VelkoBackup.INI"
status=0
run_auto || status=$?
[ "$status" = 2 ] || fail "exit status $status of a refused run"
sed -i "s|^FROM00=.*|FROM00=$src|" "$program/VelkoBackup.INI"

# An unwritable settings file: the run ends in order, says why, and is refused.
chmod 0444 "$program/VelkoBackup.INI"
before=$(cat "$program/VelkoBackup.INI")
status=0
run_auto || status=$?
[ "$status" = 2 ] || fail "exit status $status with an unwritable settings file"
tail -n 3 "$log" | head -n 1 | grep -q "に書き込めません" || fail "no write-failure line: $(tail -n 4 "$log")"
tail -n 2 "$log" | head -n 1 | grep -q $'^\t異常終了しました。' || fail "no abnormal-end line"
[ "$before" = "$(cat "$program/VelkoBackup.INI")" ] || fail "the read-only settings file was changed"

if [ "$failures" -gt 0 ]; then
    echo "blackbox: $failures check(s) failed"
    exit 1
fi
echo "blackbox: all checks passed"
