#!/usr/bin/env bash
# Sets everything up, builds, starts the local game server and then the game.
# Extra arguments go to the game (for example --fullscreen or --headless --script FILE).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/tools/setup.sh"
"$here/tools/build.sh"

port="${PORT:-7355}"
server_pid=""
if ! curl -fsS "http://127.0.0.1:$port/health" >/dev/null 2>&1; then
  (cd "$here/server" && HOST=127.0.0.1 PORT="$port" exec node dist/main.js >"${TMPDIR:-/tmp}/janken-server.log" 2>&1) &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do curl -fsS "http://127.0.0.1:$port/health" >/dev/null 2>&1 && break; sleep 0.1; done
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "play: no display found; the game opens a window (or pass --headless with --script)." >&2
fi
"$here/build/janken" --server "http://127.0.0.1:$port" "$@"
