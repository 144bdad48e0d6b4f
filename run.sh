#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game. Options are passed to the game.
set -euo pipefail
cd "$(dirname "$0")"

./tools/dev/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=OFF -DCV_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target emberline
exec ./build/release/apps/emberline "$@"
