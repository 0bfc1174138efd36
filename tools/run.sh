#!/usr/bin/env bash
# Sets up, builds everything (RelWithDebInfo, in build/rel) and starts the game when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYREN_TESTS=OFF -DSKYREN_BENCH=ON
cmake --build build/rel -j "$(nproc)"

if [ -x build/rel/game/SKYREN3D ]; then
  exec build/rel/game/SKYREN3D "$@"
fi
echo "Built everything in build/rel."
