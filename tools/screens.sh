#!/usr/bin/env bash
# Photographs every screen of the game in every language at the usual window sizes, playing it
# headless like a player (taps through the hit testing, typed names, the back key), and lays the
# pictures out as contact sheets: one PNG per screen, a row per language, a column per size.
#
#   bash tools/screens.sh [--out DIR] [--langs "en ja"] [--sizes "1920x1080 720x1280"]
#                         [--roads "shell single"] [--jobs N] [--sheets-only]
#
# Roads (tools/screens/*.txt): shell (welcome, options, menu, pop-ups, achievements, credits),
# single (the recorded climb of tests/scripts: selection, countdown, clash, triple, pause, reveal,
# results), unlock (the logo's melody, the presentation, the selection), public (a real local game
# server of its own: name, wait, fights, exit dialog, results), private_host (question screen,
# refused code, the owner's lobby), private_tournament and private_deathmatch (a scripted peer
# hosts, the game joins with the code: lobby, bracket, fights, watching, champion). The language
# is picked in the options by the shell road and kept in the data folder for the roads after it.
# Pictures land in DIR/shots/LANG/SIZE/, logs in DIR/logs/, sheets in DIR/sheets/ (default DIR:
# build/screens). A road that fails is reported at the end; its missing pictures show as grey
# cells. --sheets-only lays out the pictures already there again. Needs the build
# (tools/build.sh); installs the npm packages of the server and of the scripted peer
# (tests/node) and builds the server (server/dist) when they are missing.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/build/screens"
langs="en es es-CL ja pt-BR"
sizes="1920x1080 1280x720 800x450 720x1280"
roads="shell single unlock public private_host private_tournament private_deathmatch"
jobs="${JANKEN_JOBS:-3}"
janken="$here/build/janken"
sheet="$here/build/tools/screens/contact_sheet"
one=
sheetsOnly=
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --langs) langs="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --roads) roads="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --sheets-only) sheetsOnly=1; shift ;;
    --one) one="$2 $3"; shift 3 ;;  # internal: one language and size
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "screens: unknown option $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$out" && out="$(cd "$out" && pwd)"  # the roads run in folders of their own
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LANG=C

# A road's script for one language: @LANG@ becomes its code, @Table:Key@ the table's text.
localize() {  # SCRIPT LANG OUT
  python3 - "$here/assets/strings/$2" "$2" "$1" "$3" <<'PY'
import json, os, re, sys
tables, lang, src, dst = sys.argv[1:]
def text(m):
    table, key = m.group(1), m.group(2)
    with open(os.path.join(tables, table + ".json"), encoding="utf-8") as f:
        return json.load(f)[key]
body = open(src, encoding="utf-8").read().replace("@LANG@", lang)
body = re.sub(r"@([A-Za-z]+):([^@]+)@", text, body)
open(dst, "w", encoding="utf-8").write(body)
PY
}

# Plays every road for one language and size, in order, in one data folder.
run_one() {  # LANG SIZE
  local lang=$1 size=$2 tag="$1-$2"
  local shots="$out/shots/$lang/$size" data="$out/data/$tag" log="$out/logs/$tag.log" work="$out/work/$tag"
  rm -rf "$shots" "$data" "$work"
  mkdir -p "$shots" "$data" "$work"
  : >"$log"
  local common=(--headless --size "$size" --data-dir "$data")
  local server="$here/tests/scripts/run_with_server.sh"
  for road in $roads; do
    local script="$work/$road.txt" rc
    case $road in
      single) grep -v '^expect-' "$here/tests/scripts/single_climb.txt" >"$script" ;;
      *) localize "$here/tools/screens/$road.txt" "$lang" "$script" ;;
    esac
    echo "== $road" >>"$log"
    (
      cd "$shots" || exit 1
      case $road in
        shell | unlock) "$janken" "${common[@]}" --fixed-dt 0.016 --seed 1 --script "$script" ;;
        single) "$janken" "${common[@]}" --fixed-dt 0.016 --seed 3 --script "$script" ;;
        public | private_host)
          JANKEN_CPU_WAIT_MS=4000 "$server" "$here" "$janken" "${common[@]}" --seed 2 --script "$script" ;;
        private_tournament)
          "$server" "$here" "$here/tests/scripts/online_private.sh" "$here" "$janken" "$script" \
            --peer --type 0 --players 4 --guests 2 --turns 1 -- "${common[@]}" --seed 4 ;;
        private_deathmatch)
          "$server" "$here" "$here/tests/scripts/online_private.sh" "$here" "$janken" "$script" \
            --peer --type 1 --players 3 --guests 1 --turns 1 -- "${common[@]}" --seed 5 ;;
        *) echo "unknown road $road"; exit 2 ;;
      esac
    ) >>"$log" 2>&1
    rc=$?
    echo "== $road rc=$rc" >>"$log"
    [ $rc -eq 0 ] || echo "screens: $tag: road $road failed ($rc), see $log" >&2
  done
}

if [ -n "$one" ]; then
  # shellcheck disable=SC2086
  run_one $one
  exit 0
fi

for f in "$janken" "$sheet"; do
  [ -x "$f" ] || { echo "screens: $f is missing: run bash tools/build.sh first" >&2; exit 1; }
done
# A fresh clone has neither the server's packages and build nor the scripted peer's packages
# (tools/setup.sh and the tests install them): the online roads get what they need first.
npm_ci() {  # DIR WHAT
  [ -d "$1/node_modules" ] && return 0
  echo "screens: installing $2's npm packages ($1)"
  (cd "$1" && npm ci --no-audit --no-fund >/dev/null) || { echo "screens: npm ci failed in $1" >&2; exit 1; }
}
if [[ " $roads " == *" p"* ]]; then
  npm_ci "$here/server" "the game server"
  if [ ! -f "$here/server/dist/main.js" ]; then
    (cd "$here/server" && npm run build >/dev/null) || { echo "screens: cannot build the server" >&2; exit 1; }
  fi
fi
if [[ " $roads " == *" private_tournament "* || " $roads " == *" private_deathmatch "* ]]; then
  npm_ci "$here/tests/node" "the scripted peer"
fi
mkdir -p "$out/logs" "$out/sheets"
start=$(date +%s)
if [ -z "$sheetsOnly" ]; then
  for lang in $langs; do
    for size in $sizes; do echo "$lang $size"; done
  done | xargs -P "$jobs" -L 1 bash "$0" --out "$out" --roads "$roads" --one
fi

# One sheet per screen: a row per language, a column per size.
names=$(cd "$out/shots" && find . -name '*.png' -printf '%f\n' | sort -u)
rm -f "$out/sheets/"*.png
for name in $names; do
  rows=()
  for lang in $langs; do
    files=()
    for size in $sizes; do files+=("$out/shots/$lang/$size/$name"); done
    rows+=("$lang=$(IFS=,; echo "${files[*]}")")
  done
  "$sheet" "$out/sheets/$name" "${name%.png}" 240 "$(echo $sizes | tr ' ' ',')" "${rows[@]}" ||
    echo "screens: no sheet for $name" >&2
done
failed=$(grep -l 'rc=[1-9]' "$out/logs/"*.log 2>/dev/null | wc -l)
echo "screens: $(echo "$names" | wc -w) screens, sheets in $out/sheets ($(($(date +%s) - start)) s; $failed runs with a failed road)"
