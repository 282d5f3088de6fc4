#!/usr/bin/env bash
# Formats the C++ sources with the committed .clang-format. Run it in a commit of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format -i
