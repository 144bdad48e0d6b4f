#!/bin/sh
# Redraws the glyph strips and source descriptions of the game's fonts from the DejaVu faces (needs
# libfreetype-dev, libpng-dev and fonts-dejavu-core). The .qfn files are then rebuilt from these sources by
# the engine itself: make_content.sh --fonts runs this script first, then copies in the .qfn files that
# ContentBuildTest writes.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -O2 -std=c++17 -o "$out/make_font_strips" "$here/fontstrips/make_font_strips.cpp" \
    $(pkg-config --cflags --libs freetype2 libpng)
mkdir -p "$repo/assets/data/fonts" "$repo/assets/data/core" "$repo/assets/data/editor/ui/fonts"
"$out/make_font_strips" "${DEJAVU_DIR:-/usr/share/fonts/truetype/dejavu}" "$repo/assets/data"
