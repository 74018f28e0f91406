#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and ASan + UBSan) and runs each for a bounded
# time from its committed corpus. New inputs go to a scratch folder, not into the repository;
# a crash leaves its input in the build folder and fails the run.
#
#   tools/fuzz/run.sh [SECONDS_PER_TARGET]    (default 60; CI uses less)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-60}"
out="${JANKEN_FUZZ_DIR:-$here/build-fuzz}"
mkdir -p "$out"
cxx="${JANKEN_FUZZ_CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$here")

build() {  # name sources...
  local name=$1
  shift
  "$cxx" "${flags[@]}" -o "$out/$name" "$here/tools/fuzz/$name.cpp" "$@"
}
build save_codec_fuzz "$here/rules/save_codec.cpp" "$here/rules/nrbf.cpp"
build sio_packet_fuzz "$here/engine/net/sio_codec.cpp" "$here/engine/net/percent_encoding.cpp"

status=0
for name in save_codec_fuzz sio_packet_fuzz; do
  scratch="$out/$name.corpus"
  mkdir -p "$scratch"
  echo "fuzz: $name for ${seconds} s"
  if ! (cd "$out" && "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$scratch" "$here/tools/fuzz/corpus/${name%_fuzz}" 2>"$out/$name.log"); then
    echo "fuzz: $name FAILED; its log:" >&2
    tail -n 60 "$out/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$out/$name.log" | sed "s/^/fuzz: $name /"
  fi
done
exit $status
