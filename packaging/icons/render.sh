#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor icons from the scalable drawings. The
# PNGs are committed, so only whoever changes a drawing needs rsvg-convert
# (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for drawing in scalable/*.svg; do
    name=$(basename "$drawing" .svg)
    for size in 16 24 32 48 64 128 256; do
        mkdir -p "${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$drawing" -o "${size}x${size}/$name.png"
    done
done
