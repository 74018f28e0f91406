#!/bin/sh
# Plays a recorded single-mode script headless from a fresh data folder, then checks that no
# animation event went unheard and that the saved game holds what the climb earned: coins, and
# floor, combo and score records.
#   single_run.sh JANKEN SCRIPT MIN_FLOOR [CONTROL_POSITION]
set -e
janken=$1 script=$2 minFloor=$3 control=${4:-}
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$janken" --headless --data-dir "$d" --fixed-dt 0.016 --seed 3 --check-text-fit --script "$script" 2>"$d/log" ||
  { cat "$d/log" >&2; exit 1; }
# Every fighter shown on the way (the selection, the fights, the results, a presentation) hears
# its clips' events.
if grep 'has no receiver' "$d/log" >&2; then exit 1; fi
"$janken" --data-dir "$d" --dump-save > "$d/save.json"
python3 - "$d/save.json" "$minFloor" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
floor = int(sys.argv[2])
problems = []
if save["coins"] <= 0: problems.append("no coins saved")
if save["levelRecord"] < floor: problems.append("floor record %d below %d" % (save["levelRecord"], floor))
if save["comboRecord"] <= 0: problems.append("no combo record")
if save["scoreRecord"] <= 0: problems.append("no score record")
if problems: sys.exit("saved game: " + ", ".join(problems) + "\n" + json.dumps(save))
print("saved game: coins %d, floor %d, combo %d, score %d" % (save["coins"], save["levelRecord"], save["comboRecord"], save["scoreRecord"]))
PY
if [ -n "$control" ]; then grep -q "\"ControlPosition\": $control" "$d/prefs.json"; fi
