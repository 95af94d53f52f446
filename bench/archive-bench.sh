#!/usr/bin/env bash
# Archive-mode runs of `VelkoBackup /AUTO` against jlha (`jlha c2o5q`, -lh5-
# with level-2 headers like ours) and `tar | gzip -6`, in the same run, over a
# 50 MB tree of text (C headers from /usr/include) and over 20,000 small mixed
# files. Prints medians of a few runs: seconds, archive sizes, and our ratios
# to both. The library's own time (Unlha called directly, without the tool's
# start-up, retention, counting walk and read-back) is printed beside the
# tool's, and so is the read-back alone (`lhasa t`: the same decoder, liblhasa,
# on one core, where the run reads its archive back in parts on all cores).
# Goal: the whole run, read-back included, at most 0.6x the time of
# `tar | gzip -6` on the small files.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
work=$(scratch_folder archive)
trap 'rm -rf "$work"' EXIT
for tool in jlha lhasa tar gzip python3 bc cc; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (make deps installs it)"; exit 1; }
done

echo "building the trees..."
PYTHONPATH="$here" python3 - "$work/src/text" "$work/src/small" <<'PY'
import os, random, shutil, sys
from small_tree import make_small_tree
text, small = sys.argv[1], sys.argv[2]
# 50 MB of real text: header files in a fixed order.
headers = []
for root, dirs, files in os.walk("/usr/include"):
    dirs.sort()
    headers += [os.path.join(root, f) for f in sorted(files) if f.endswith((".h", ".hpp"))]
total, corpus = 0, []
for path in headers:
    if total >= 50 << 20:
        break
    if os.path.islink(path) or not os.path.isfile(path):
        continue
    target = os.path.join(text, os.path.relpath(path, "/usr/include"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(path, target)
    total += os.path.getsize(target)
    if len(corpus) < 2000:
        corpus.append(open(path, "rb").read())
if total < 50 << 20:
    sys.exit(f"/usr/include holds only {total >> 20} MB of headers")
# 20,000 small files: text, random bytes and text with binary in between.
random.seed(7)
blob = b"".join(corpus)

def mixed(f):
    size = random.randint(256, 8192)
    at = random.randrange(len(blob) - size)
    kind = f % 3
    data = (blob[at:at + size] if kind == 0 else os.urandom(size) if kind == 1
            else blob[at:at + size // 2] + os.urandom(size // 4) + blob[at:at + size // 4])
    return ["txt", "bin", "mix"][kind], data

make_small_tree(small, mixed)
PY

program="$work/program"
make_program "$program" "$build"
weekdays=(WEEK_MON=1 WEEK_TUE=1 WEEK_WED=1 WEEK_THU=1 WEEK_FRI=1 WEEK_SAT=1 WEEK_SUN=1)

# The library alone, called as the tool calls it, by a driver built here.
cc -x c -o "$work/unlha-direct" - -ldl <<'C'
#include <dlfcn.h>
#include <stdint.h>
int main(int argc, char** argv) {
    void* library = dlopen(argv[1], RTLD_NOW);
    int32_t (*unlha)(uintptr_t, const char*, char*, uint32_t) = library ? dlsym(library, "Unlha") : 0;
    return argc == 3 && unlha && unlha(0, argv[2], 0, 0) == 0 ? 0 : 1;
}
C
unlha_direct() {
    "$work/unlha-direct" "$build/bin/libunlha32.so" "$1"
}

bench_tree() {
    local name=$1 runs=$2
    local ours=() direct=() readback=() jlha_t=() gzip_t=() ours_size jlha_size gzip_size ours_archive
    local src="$work/src/$name" dest="$work/dest"
    local entries=()
    mapfile -t entries < <(cd "$src" && ls -A)
    tar cf - -C "$work/src" "$name" >/dev/null  # the same warm cache for everyone
    for i in $(seq "$runs"); do
        rm -rf "$dest" "$program/log" "$work/out"; mkdir -p "$dest" "$work/out"; sync
        write_settings "$program" LHA_USE=1 "TO=$dest" "FROM00=$src" "${weekdays[@]}"
        ours+=("$(time_of "$program/VelkoBackup" /AUTO)")
        grep -q 'バックアップ正常終了' "$program"/log/*.log || { echo "the run failed"; exit 1; }
        ours_archive=$(find "$dest" -name '*.lzh' | head -n 1)
        ours_size=$(stat -c %s "$ours_archive")
        readback+=("$(time_of lhasa t "$ours_archive")")

        rm -f "$work/out/direct.lzh"
        direct+=("$(time_of unlha_direct "a -x1 -r2 \"$work/out/direct.lzh\" \"$work/src/\" \"$name/*\"")")
        [ -s "$work/out/direct.lzh" ] || { echo "Unlha failed"; exit 1; }

        jlha_t+=("$(time_of bash -c 'cd "$1" && shift && jlha c2o5q "$@"' _ "$src" "$work/out/jlha.lzh" "${entries[@]}")")
        jlha_size=$(stat -c %s "$work/out/jlha.lzh")

        gzip_t+=("$(time_of bash -c 'tar cf - -C "$1" "$2" | gzip -6 > "$3"' _ "$work/src" "$name" "$work/out/t.tgz")")
        gzip_size=$(stat -c %s "$work/out/t.tgz")
    done
    local a d r j g
    a=$(printf '%s\n' "${ours[@]}" | median)
    d=$(printf '%s\n' "${direct[@]}" | median)
    r=$(printf '%s\n' "${readback[@]}" | median)
    j=$(printf '%s\n' "${jlha_t[@]}" | median)
    g=$(printf '%s\n' "${gzip_t[@]}" | median)
    local input
    input=$(find "$src" -type f -printf "%s\n" | awk "{ s += \$1 } END { print s }")
    printf '%-6s input %d bytes, median of %d runs\n' "$name" "$input" "$runs"
    printf '  VelkoBackup  %7.3f s  %10d bytes  %5.1f %%   (Unlha alone %.3f s, read-back alone %.3f s)\n' \
        "$a" "$ours_size" "$(echo "100 * $ours_size / $input" | bc -l)" "$d" "$r"
    printf '  jlha c2o5q   %7.3f s  %10d bytes  %5.1f %%\n' "$j" "$jlha_size" "$(echo "100 * $jlha_size / $input" | bc -l)"
    printf '  tar|gzip -6  %7.3f s  %10d bytes  %5.1f %%\n' "$g" "$gzip_size" "$(echo "100 * $gzip_size / $input" | bc -l)"
    printf '  ours / jlha: size %s, time %s    ours / gzip -6: size %s, time %s\n' \
        "$(ratio "$ours_size" "$jlha_size")" "$(ratio "$a" "$j")" \
        "$(ratio "$ours_size" "$gzip_size")" "$(ratio "$a" "$g")"
    printf '  run with read-back / tar|gzip -6: time %s (goal at most 0.6 on the small files)\n' "$(ratio "$a" "$g")"
}

echo "cores: $(nproc)"
bench_tree text 3
bench_tree small 3
