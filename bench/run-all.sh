#!/usr/bin/env bash
# `make bench`: every benchmark script of this folder, one after the other.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")"
for script in ./*-bench.sh; do
    echo "=== $script"
    "$script" "$build"
    echo
done
