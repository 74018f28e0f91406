#!/bin/sh
# A game stopped with SIGTERM ends like a closed window: it exits 0 and writes its
# --frame-stats file, at each moment of a table (the menu's welcome, the menu, a climb's
# selection screen, a climb two won floors in, whose coins must then be in the saved game).
#   stop_signal.sh GAME [CLIMB-SCRIPT]
set -eu
game="$1"
d=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$d"' EXIT
stop_at() {  # stop_at NAME SEED SCRIPT-LINES...: runs the lines, then a marker, then waits to be stopped
  name="$1" seed="$2"
  shift 2
  { for line in "$@"; do echo "$line"; done; echo "screenshot $d/$name.marker.png"; echo "wait 600"; } >"$d/$name.txt"
  "$game" --headless --data-dir "$d/$name" --fixed-dt 0.016 --seed "$seed" --frame-stats "$d/$name.json" \
    --script "$d/$name.txt" 2>"$d/$name.log" &
  pid=$!
  tries=0
  until [ -f "$d/$name.marker.png" ]; do
    tries=$((tries + 1))
    [ $tries -le 600 ] || { echo "$name: the game never reached the moment"; cat "$d/$name.log"; exit 1; }
    kill -0 "$pid" 2>/dev/null || { echo "$name: the game ended early"; cat "$d/$name.log"; exit 1; }
    sleep 0.1
  done
  kill -TERM "$pid"
  rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 0 ] || { echo "$name: exit code $rc after SIGTERM"; cat "$d/$name.log"; exit 1; }
  grep -q '"frames": [1-9]' "$d/$name.json" 2>/dev/null ||
    { echo "$name: no frame statistics after SIGTERM"; cat "$d/$name.log"; exit 1; }
  echo "$name: $(cat "$d/$name.json")"
}

stop_at welcome 1 "wait-scene Menu 20" "wait 0.5"
stop_at menu 1 "wait-scene Menu 20" "wait 8"
stop_at selection 1 "wait-scene Menu 20" "wait 8" "tap SingleModeSelection" "wait-scene SingleModeSelection 20" "wait 1"
if [ $# -ge 2 ]; then
  # The recorded climb's first two floors (both won), then the signal in the third.
  IFS='
'
  # shellcheck disable=SC2046
  stop_at climb 3 $(grep -v '^#' "$2" | grep -v '^expect-' | grep -v '^screenshot' | head -n 14)
  unset IFS
  "$game" --data-dir "$d/climb" --dump-save >"$d/climb.save"
  grep -q '"coins": [1-9]' "$d/climb.save" || { echo "climb: the coins won were not saved"; cat "$d/climb.save"; exit 1; }
  echo "climb: $(grep '"coins"' "$d/climb.save")"
fi
