#!/usr/bin/env bash
# Configures and builds one CMake preset: scripts/build.sh release|debug|asan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
jobs="${ZEM_BUILD_JOBS:-$(nproc)}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
