#!/bin/sh
# Rebuilds the game's generated content in assets/ (content/pipeline/README.md says which generator makes what, and
# which files are written by hand):
#   1. the generators, one per kind of content, in this order:
#        make_textures.py     the world's textures: models' textures, particle bitmaps, lights, colour grading
#        make_models.py       the XML box models
#        make_animations.py   the skeletal animations
#        make_actor_types.py  the actor types made from tables, and the co-op players' character files
#        make_effects.py      the particle effects made from tables (the later kinds' warnings and deaths)
#        make_sounds.py       the sound effects (WAV)
#        make_music.py        the music (MP3, needs lame)
#        make_arenas.py       the arenas: ground tiles, walls, decals, their effects, previews, the new stages
#        make_ui.py           the UI's pictures, the UI files that follow the data, the English language file
#   2. with --fonts, the glyph strips and font descriptions (content/pipeline/make_font_strips.sh, needs FreeType);
#   3. the .qfn fonts, .model containers and the first arenas' and prefabs' stage files, made by our own engine:
#      the ContentBuildTest and ArenaBuildTest tests of content_checks_tests leave them in CV_CONTENT_OUT and they
#      are copied over; the actor type and particle preview stages likewise from PreviewStageContentTest and
#      ParticleStageContentTest of editors_tests.
# On a clean checkout it changes nothing: every generated file is committed as its generator makes it.
#
# Usage: content/pipeline/make_content.sh [--fonts] [path to content_checks_tests]
#        content/pipeline/make_content.sh --out DIR
#          runs only the generators (step 1), writing under DIR as under assets/ (DIR/data, DIR/data-en), and
#          leaves assets/ as it is: ContentCheckTest.GeneratorsMakeTheCommittedFiles compares the two.
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
GENERATORS="make_textures make_models make_animations make_actor_types make_effects make_sounds make_music
make_arenas make_ui"

if [ "$1" = "--out" ]; then
    [ -n "$2" ] || { echo "usage: $0 --out DIR" >&2; exit 2; }
    mkdir -p "$2/data"
    for generator in $GENERATORS; do
        python3 "$here/$generator.py" --out "$2/data"
    done
    exit 0
fi
if [ "$1" = "--fonts" ]; then
    shift
    "$here/make_font_strips.sh"
fi
tests=${1:-"$repo/build/test/tests/content/content_checks_tests"}
for generator in $GENERATORS; do
    python3 "$here/$generator.py"
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Twice: the stage is built from actor types whose model containers the first pass made.
for pass in 1 2; do
    CV_CONTENT_OUT="$out" "$tests" --gtest_filter='ContentBuildTest.*:ArenaBuildTest.*' > "$out.log" 2>&1 || true
    cp -R "$out"/. "$repo/assets/data/"
done
# The content editors' preview stage comes from the tools' tests beside the game's.
editors_tests="$(dirname "$(dirname "$tests")")/tools/editors/editors_tests"
if [ -x "$editors_tests" ]; then
    CV_CONTENT_OUT="$out" "$editors_tests" --gtest_filter='PreviewStageContentTest.*:ParticleStageContentTest.*' > "$out.log" 2>&1 || true
    cp -R "$out"/. "$repo/assets/data/"
fi
rm -f "$out.log"
"$tests" --gtest_filter='ContentBuildTest.*:ArenaBuildTest.*:ContentCheckTest.*'
