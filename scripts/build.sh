#!/usr/bin/env bash
# Configures and builds everything into build/; the program folder is build/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    ${BRINDO_SANITIZE:+-DBRINDO_SANITIZE=ON} ${BRINDO_FUZZ:+-DBRINDO_FUZZ=ON} >/dev/null
fi
cmake --build "$BUILD_DIR" -- -k 0
