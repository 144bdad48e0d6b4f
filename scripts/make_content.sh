#!/bin/sh
# Rebuilds the game's generated content in assets/data:
#   1. images and XML models (scripts/make_content.py), then the rest of the actor types, models, effect
#      pictures and the MP3 music (scripts/make_content_extra.py, needs lame), the sound effects
#      (scripts/make_sounds.py), then the weapons on the ground, the loot list,
#      the ability, perk, powerup and elite scripts and the smaller arenas' tiles (scripts/make_content_more.py);
#      the last controller art and the elder sign (scripts/make_content_last.py); the later monster kinds, the
#      hero's beam and spinner and the waves that bring them in (scripts/make_monster_kinds.py); the arenas
#      with lights, decals, particle emitters and ambient sound (scripts/make_arenas.py);
#   2. with --fonts, the glyph strips and font descriptions (scripts/make_font_strips.sh, needs FreeType);
#   3. the .qfn fonts, .model containers and the arenas' and prefabs' stage files, made by our own engine: the
#      ContentBuildTest and ArenaBuildTest tests of game_screens_tests leave them in CV_CONTENT_OUT and they
#      are copied over;
#      the actor type and particle preview stages likewise from PreviewStageContentTest and
#      ParticleStageContentTest of editors_tests.
# Usage: scripts/make_content.sh [--fonts] [path to game_screens_tests]
set -e
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
if [ "$1" = "--fonts" ]; then
    shift
    "$here/make_font_strips.sh"
fi
tests=${1:-"$repo/build/test/tests/game/screens/game_screens_tests"}
python3 "$here/make_content.py"
python3 "$here/make_content_extra.py"
python3 "$here/make_sounds.py"
python3 "$here/make_content_more.py"
# The hero's leg cycles for his skeleton (scripts/make_animations.py).
python3 "$here/make_animations.py"
python3 "$here/make_content_last.py"
# The later monster kinds, their guns, the hero's beam and spinner, and the waves that bring them in.
python3 "$here/make_monster_kinds.py"
python3 "$here/make_arenas.py"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Twice: the stage is built from actor types whose model containers the first pass made.
for pass in 1 2; do
    CV_CONTENT_OUT="$out" "$tests" --gtest_filter='ContentBuildTest.*:ArenaBuildTest.*' > "$out.log" 2>&1 || true
    cp -R "$out"/. "$repo/assets/data/"
done
# The content editors' preview stage comes from the tools' tests beside the game's.
editors_tests="$(dirname "$(dirname "$(dirname "$tests")")")/tools/editors/editors_tests"
if [ -x "$editors_tests" ]; then
    CV_CONTENT_OUT="$out" "$editors_tests" --gtest_filter='PreviewStageContentTest.*:ParticleStageContentTest.*' > "$out.log" 2>&1 || true
    cp -R "$out"/. "$repo/assets/data/"
fi
rm -f "$out.log"
"$tests" --gtest_filter='ContentBuildTest.*:ArenaBuildTest.*:ContentCheckTest.*'
