#!/usr/bin/env bash
# Configures and builds everything into build/ (or $VALTRIX_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VALTRIX_BUILD_DIR:-$root/build}"
jobs="${VALTRIX_JOBS:-$(nproc)}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VALTRIX_BUILD_TYPE:-Release}"
fi
cmake --build "$build" -j "$jobs" "$@"
