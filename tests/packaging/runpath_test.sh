#!/usr/bin/env bash
# No program or library of the build looks for libraries in the working
# folder: every RUNPATH or RPATH entry is an absolute folder or one below
# $ORIGIN, never empty and never relative.
set -euo pipefail
bin=$1
failures=0
checked=0
for f in "$bin"/*; do
    [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    while read -r path; do
        IFS=':' read -r -a entries <<<"$path"
        # A trailing ":" leaves an empty last entry that read -a drops.
        [[ "$path" == *: ]] && entries+=("")
        for entry in "${entries[@]}"; do
            case "$entry" in
                /* | '$ORIGIN' | '$ORIGIN/'*) ;;
                *) echo "FAIL: $f has the library path entry '$entry' in [$path]"; failures=$((failures + 1)) ;;
            esac
        done
    done < <(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done
[ "$checked" -gt 0 ] || { echo "FAIL: no programs in $bin"; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "runpath: $checked files checked"
