#!/usr/bin/env bash
# The campaign's win-rate table: every campaign level, on every plane, played headless through the whole
# program by the AI player, the automatic player and a plain scripted player, several seeds each, from an
# optimised build. The table (level, plane, player, seeds won, mean health left, mean duration on the level
# clock, mean kills) is printed and written to build/release-squirrel/campaign-win-rates.md.
#
#   tools/dev/campaign-win-rates.sh [seeds]
#
# CAMPAIGN_JOBS limits the levels played at once (default: half the cores). CAMPAIGN_PLANES (e.g. "0"),
# CAMPAIGN_PLAYERS (e.g. "ai,scripted") and CAMPAIGN_LEVELS (e.g. "1-6,34") play a part of the table;
# CAMPAIGN_FPS (default 60) plays the level clock at fewer frames a second, as a slow machine does;
# CAMPAIGN_FIRST_SEED (default 1) starts the seeds there, to widen a table measured before.
set -euo pipefail
cd "$(dirname "$0")/../.."

seeds=${1:-4}
if ! [[ "$seeds" =~ ^[0-9]+$ ]] || [ "$seeds" -lt 1 ]; then
  echo "usage: $0 [seeds]" >&2
  exit 2
fi
jobs=${CAMPAIGN_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
build_jobs=$(( jobs < 5 ? jobs : 5 ))

tools/dev/setup.sh
cmake -S . -B build/release-squirrel -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_BENCH=OFF >/dev/null
cmake --build build/release-squirrel -j"$build_jobs" --target emberline_program_tests

table=build/release-squirrel/campaign-win-rates.md
ALSOFT_DRIVERS=null CV_CAMPAIGN_FULL=1 CV_CAMPAIGN_SEEDS="$seeds" CV_CAMPAIGN_JOBS="$jobs" \
  CV_CAMPAIGN_PLANES="${CAMPAIGN_PLANES:-}" CV_CAMPAIGN_PLAYERS="${CAMPAIGN_PLAYERS:-}" \
  CV_CAMPAIGN_LEVELS="${CAMPAIGN_LEVELS:-}" CV_CAMPAIGN_FPS="${CAMPAIGN_FPS:-}" \
  CV_CAMPAIGN_FIRST_SEED="${CAMPAIGN_FIRST_SEED:-}" CV_CAMPAIGN_TABLE="$PWD/$table" \
  build/release-squirrel/tests/apps/emberline_program_tests --gtest_filter='CampaignWinRates.FullTable' \
  | grep -v '^\[' || true
echo "campaign-win-rates: the table is in $table"
