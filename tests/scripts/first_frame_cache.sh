#!/bin/sh
# The first menu frame is the same picture whichever way its art arrives: rasterized (a new data
# folder), read from the raster cache (the same folder again), past damaged cache entries (which
# are made again), or with the cache turned off.
#   first_frame_cache.sh GAME
set -eu
game="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
shot() {  # shot NAME DATA-DIR [options...]
  name="$1" data="$2"
  shift 2
  printf 'screenshot %s\nquit\n' "$d/$name.png" >"$d/$name.txt"
  "$game" --headless --data-dir "$data" --fixed-dt 0.016 --seed 1 --script "$d/$name.txt" "$@" 2>"$d/$name.log" ||
    { echo "run $name failed:"; cat "$d/$name.log"; exit 1; }
}
same() {
  cmp -s "$d/cold.png" "$d/$1.png" || { echo "the first frame differs: $1"; exit 1; }
}

shot cold "$d/data"
entries=$(ls "$d/data/raster-cache" | grep -c '\.raster$' || true)
[ "$entries" -ge 1 ] || { echo "no raster cache entries were written"; exit 1; }
shot warm "$d/data"
same warm

# Damaged entries: one cut short, one overwritten with noise, one emptied.
set -- "$d/data/raster-cache"/*.raster
head -c 100 "$1" >"$d/cut" && mv "$d/cut" "$1"
[ $# -ge 2 ] && head -c 5000 /dev/urandom >"$2"
[ $# -ge 3 ] && : >"$3"
shot damaged "$d/data"
same damaged
shot repaired "$d/data"
same repaired
size=$(wc -c <"$1")
[ "$size" -gt 100 ] || { echo "a damaged entry was not made again"; exit 1; }

shot uncached "$d/none" --no-raster-cache
same uncached
[ ! -e "$d/none/raster-cache" ] || { echo "--no-raster-cache wrote a cache"; exit 1; }
echo "first frame identical: cold, warm, damaged cache, repaired, no cache ($entries entries)"
