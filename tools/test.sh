#!/usr/bin/env bash
# Sets up, builds and runs every test: the sanitizer build in build/test, every test
# program through CTest, the window tests under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DSKYREN_SANITIZE=ON -DSKYREN_TESTS=ON -DSKYREN_BENCH=ON -DSKYREN_WERROR=ON
cmake --build build/test -j "$jobs"

# Leaks fail their test; the suppressions name only outside libraries' own caches. GTK's
# accessibility bridge (a D-Bus connection it keeps open) is not started in tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}"
export NO_AT_BRIDGE=1
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# One CTest run for everything; window tests need the X server, the rest clear DISPLAY.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 900 "$@"
