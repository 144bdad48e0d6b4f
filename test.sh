#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test,
# then runs the tests that start threads under ThreadSanitizer.
#   ./test.sh          everything (what CI runs)
#   ./test.sh --tsan   only the ThreadSanitizer step
set -euo pipefail
cd "$(dirname "$0")"

ONLY_TSAN=0
if [[ "${1:-}" == "--tsan" ]]; then
  ONLY_TSAN=1
fi

./tools/dev/setup.sh

JOBS=$(nproc)
export ALSOFT_DRIVERS=null

# The test binaries and filters whose tests start threads: loaders, the task queue, profile saving, audio,
# leaderboards and news, the timeline loader, the thread registry and HTTP.
TSAN_TESTS=(
  "engine/runtime/cv_runtime_tests:Threading*:Http*:Log*:Console*"
  "engine/data/cv_data_tests:DataManager*"
  "engine/audio/cv_audio_tests:*"
  "game/actors/game_actors_tests:ActorType*"
  "game/content/game_content_tests:ParticleEffect*:ModelManager*"
  "game/framework/game_framework_tests:EmberlineTaskQueue*:Timeline*:ScreenLoadingStage*"
  "game/rules/game_rules_tests:Profile*:CampaignProgress*"
  "game/screens/game_screens_tests:Leaderboards*:NewsFeed*:ScreenLoading*"
)

run_tsan() {
  local start=$SECONDS
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_TSAN=ON -DCV_BUILD_BENCH=OFF >/dev/null
  local targets=()
  for entry in "${TSAN_TESTS[@]}"; do
    local binary=${entry%%:*}
    targets+=("${binary##*/}")
  done
  cmake --build build/tsan -j"$JOBS" --target "${targets[@]}"
  local failed=0
  for entry in "${TSAN_TESTS[@]}"; do
    local binary=${entry%%:*}
    local filter=${entry#*:}
    echo "ThreadSanitizer: ${binary##*/} --gtest_filter=$filter"
    if ! TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1" \
        "build/tsan/tests/$binary" --gtest_brief=1 --gtest_filter="$filter"; then
      failed=1
    fi
  done
  echo "ThreadSanitizer step: $((SECONDS - start)) s"
  return $failed
}

if [[ $ONLY_TSAN == 1 ]]; then
  run_tsan
  exit $?
fi
# intercept_tls_get_addr=0: the leak checker's tracer otherwise reads a bogus dynamic-TLS range of a
# dlopen'ed graphics or sound library at exit and dies ("Tracer caught signal 11") after a passing test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON >/dev/null
cmake --build build/test -j"$JOBS"
(cd build/test && ctest --output-on-failure -j"$JOBS")

# The script interpreter's own block allocator is left out of sanitizer builds; its tests run once optimised.
# So do the whole-level plays (the first chapter, and a sample of the campaign), too slow under the sanitizers.
cmake -S . -B build/release-squirrel -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_BENCH=OFF >/dev/null
cmake --build build/release-squirrel -j"$JOBS" --target squirrel_tests emberline_program_tests
build/release-squirrel/tests/squirrel/squirrel_tests --gtest_brief=1
(cd build/release-squirrel && ctest --output-on-failure -j"$JOBS" -R 'FirstLevelsWinnable|CampaignWinRates|SurvivalLasts')

# The fuzz targets need clang's libFuzzer; each runs for a few seconds.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j"$JOBS"
  (cd build/fuzz && ctest --output-on-failure -j"$JOBS")
fi

run_tsan
