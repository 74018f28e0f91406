#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, all cores unless JANKEN_JOBS says otherwise).
# JANKEN_BUILD_DIR picks another folder; extra arguments go to CMake (e.g. -DJANKEN_SANITIZE=ON).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${JANKEN_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${JANKEN_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build" -j "${JANKEN_JOBS:-$(nproc)}"
