#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the C++ tests (rules, engine, scenes driven
# headless, the Socket.IO client against a real server, end-to-end scripts) and the server's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/tools/setup.sh"
"$here/tools/build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)") || status=1
(cd "$here/server" && npm test) || status=1
exit $status
