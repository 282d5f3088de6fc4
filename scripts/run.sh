#!/usr/bin/env bash
# Sets everything up, builds, assembles the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
APP_DIR=${BUILD_DIR:-build}/app
if [ -x "$APP_DIR/orvane" ]; then
  exec "$APP_DIR/orvane" "$@"
fi
echo "The program folder is assembled in $APP_DIR; the main program is not built yet."
