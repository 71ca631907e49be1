#!/bin/sh
# Remakes docs/vertex-strip.png, the README's three pictures in "By Vertex" with the default
# palette: a triangle at 0.50, a square under "not the same vertex twice" at 0.50 and a pentagon at
# 0.62. Run from the repository's root after building: docs/vertex-strip.sh [RENDERER]
# (ImageMagick's montage joins them, at the size and spacing of docs/rules-strip.png).
set -eu
render=${1:-build/tools/chaosgame-render}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$render" --preset triangle --scheme "By Vertex" --runs 4 --png "$work/1.png" >/dev/null
"$render" --preset square --rule not-same --from 0.50 --to 0.50 --scheme "By Vertex" --runs 4 \
    --png "$work/2.png" >/dev/null
"$render" --preset pentagon --scheme "By Vertex" --runs 4 --png "$work/3.png" >/dev/null
montage "$work/1.png" "$work/2.png" "$work/3.png" -tile 3x1 -geometry 300x300+4+4 -background white \
    docs/vertex-strip.png
