#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

JOBS=$(nproc)
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON >/dev/null
cmake --build build/test -j"$JOBS"
(cd build/test && ctest --output-on-failure -j"$JOBS")

# The script interpreter's own block allocator is left out of sanitizer builds; its tests run once optimised.
# So do the first chapter's whole-level plays, too slow under the sanitizers.
cmake -S . -B build/release-squirrel -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_BENCH=OFF >/dev/null
cmake --build build/release-squirrel -j"$JOBS" --target squirrel_tests emberline_program_tests
build/release-squirrel/tests/squirrel/squirrel_tests --gtest_brief=1
(cd build/release-squirrel && ctest --output-on-failure -j"$JOBS" -R 'FirstLevelsWinnable')

# The fuzz targets need clang's libFuzzer; each runs for a few seconds.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j"$JOBS"
  (cd build/fuzz && ctest --output-on-failure -j"$JOBS")
fi
