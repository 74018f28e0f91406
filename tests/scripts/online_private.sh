#!/bin/sh
# The private-room script against a scripted peer: run under run_with_server.sh, which adds
# "--server URL" to the arguments. The peer (online_private_peer.js) hosts a room on that server;
# its code replaces @ROOM_CODE@ in the game's script, which joins the room like a player typing
# the code. Passes when the game's script passes and the peer saw the run to its champion.
#
#   online_private.sh REPO_ROOT JANKEN SCRIPT [PEER OPTIONS --] [JANKEN ARGS...] --server URL
set -u
root=$1
janken=$2
script=$3
shift 3
peerOptions=
if [ "${1:-}" = "--peer" ]; then
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    peerOptions="$peerOptions $1"
    shift
  done
  [ $# -gt 0 ] && shift
fi
url=
prev=
for a in "$@"; do
  [ "$prev" = "--server" ] && url=$a
  prev=$a
done
if [ -z "$url" ]; then
  echo "online_private: no --server URL (run it under run_with_server.sh)" >&2
  exit 2
fi
peerLog=$(mktemp)
joined=$(mktemp)
# shellcheck disable=SC2086
node "$root/tests/scripts/online_private_peer.js" "$url" $peerOptions >"$peerLog" 2>&1 &
peer=$!
cleanup() {
  kill "$peer" 2>/dev/null
  wait "$peer" 2>/dev/null
  rm -f "$peerLog" "$joined"
}
code=
i=0
while [ -z "$code" ] && [ $i -lt 100 ]; do
  code=$(sed -n 's/^CODE \([A-Za-z0-9]*\)$/\1/p' "$peerLog" | head -n 1)
  [ -n "$code" ] && break
  kill -0 "$peer" 2>/dev/null || break
  i=$((i + 1))
  sleep 0.1
done
if [ -z "$code" ]; then
  echo "online_private: the peer hosted no room:" >&2
  cat "$peerLog" >&2
  cleanup
  exit 1
fi
sed "s/@ROOM_CODE@/$code/g" "$script" >"$joined"
"$janken" "$@" --script "$joined"
rc=$?
if [ $rc -eq 0 ] && ! grep -q '^FINISH ' "$peerLog"; then
  echo "online_private: the peer saw no champion" >&2
  rc=1
fi
if [ $rc -ne 0 ]; then
  echo "online_private: the peer's log:" >&2
  cat "$peerLog" >&2
fi
cleanup
exit $rc
