#!/bin/sh
# Runs one command against a game server of its own: starts server/dist/main.js on a free port
# of 127.0.0.1 with test timings, puts "--server http://127.0.0.1:<port>" after the command's
# arguments, and stops the server when the command ends. Extra JANKEN_* settings come from the
# environment. The command's exit code is the script's.
#
#   run_with_server.sh REPO_ROOT COMMAND [ARGS...]
set -u
root=$1
shift
log=$(mktemp)
data=$(mktemp -d)  # the game service's SQLite file
JANKEN_DATA_DIR=$data HOST=127.0.0.1 PORT=0 JANKEN_LOG_LEVEL=${JANKEN_LOG_LEVEL:-info} \
  JANKEN_CPU_WAIT_MS=${JANKEN_CPU_WAIT_MS:-300} JANKEN_PAIR_DELAY_MS=${JANKEN_PAIR_DELAY_MS:-50} \
  node "$root/server/dist/main.js" >"$log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$data"
}
port=
i=0
while [ -z "$port" ] && [ $i -lt 150 ]; do
  port=$(sed -n 's/.*"server.listening".*"port":\([0-9]*\).*/\1/p' "$log" | head -n 1)
  [ -n "$port" ] && break
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  i=$((i + 1))
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run_with_server: the game server did not start:" >&2
  cat "$log" >&2
  stop
  rm -f "$log"
  exit 1
fi
"$@" --server "http://127.0.0.1:$port"
rc=$?
stop
if [ $rc -ne 0 ]; then
  echo "run_with_server: the command failed ($rc); the server's log:" >&2
  tail -n 40 "$log" >&2
fi
rm -f "$log"
exit $rc
