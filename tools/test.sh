#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the C++ tests (rules, engine, scenes driven
# headless, the Socket.IO client against a real server, end-to-end scripts, a hostile server),
# the server's, and the browser build's in chromium (tools/web.sh); then the whole C++ suite
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and the
# fuzz targets for a bounded time; last, the whole tree built by clang (build-clang/). Every C++
# build treats warnings as errors.
#
# The builds run one after the other on all cores; each build's tests start as soon as it is
# done, beside the next build, and the server's tests and the fuzzing from the start. Each step's
# output goes to build/test-logs/STEP.log and is shown whole when the step ends, with its time;
# a table of the steps' times closes the run.
#
# JANKEN_JOBS sets the cores (default all); JANKEN_TEST_PARALLEL=0 runs the steps one after the
# other (the default below 8 cores). JANKEN_SANITIZE=0 skips the sanitizer build;
# JANKEN_FUZZ_SECONDS sets the fuzzing time per target (default 30; 0 skips it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JANKEN_JOBS:-$(nproc)}"
parallel="${JANKEN_TEST_PARALLEL:-$([ "$jobs" -ge 8 ] && echo 1 || echo 0)}"
logs="$here/build/test-logs"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.time
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
started=$(date +%s)

# step NAME COMMAND...: runs one step with its output in its log, then shows the log (one step's
# output at a time) and notes the time and the outcome in NAME.time.
step() {
  local name=$1 begin rc=0
  shift
  begin=$(date +%s)
  "$@" >"$logs/$name.log" 2>&1 </dev/null || rc=$?
  local took=$(($(date +%s) - begin))
  echo "$name $took $rc" >"$logs/$name.time"
  {
    flock 9
    echo "=== test: $name ($([ $rc = 0 ] && echo passed || echo "FAILED, exit $rc") in $took s)"
    cat "$logs/$name.log"
  } 9>"$logs/.output"
  return $rc
}
# later COMMAND...: in the background when steps run side by side, else at once.
later() {
  if [ "$parallel" = 1 ]; then "$@" & else "$@" || true; fi
}

ctest_suite() {  # ctest_suite BUILD_DIR
  cd "$1" && ctest --output-on-failure -j "$jobs"
}
server_tests() { cd "$here/server" && npm test; }
web_tests() { cd "$here/tests/web" && npm test; }
asan_build() {
  JANKEN_BUILD_DIR="$here/build-asan" "$here/tools/build.sh" -DJANKEN_SANITIZE=ON -DJANKEN_WERROR=ON
}
clang_build() {  # unoptimized and without debug information: it is there for clang's errors and warnings
  JANKEN_BUILD_DIR="$here/build-clang" JANKEN_BUILD_TYPE=None "$here/tools/build.sh" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DJANKEN_WERROR=ON
}
asan_suite() {
  # Leaks are checked too; the suppressions name only what the system libraries keep for good
  # (full stacks on malloc, so that a suppression sees the library that allocated).
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0" \
  LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest_suite "$here/build-asan"
}

step setup "$here/tools/setup.sh"
later step server-tests server_tests
fuzz_seconds="${JANKEN_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" != 0 ]; then later step fuzz "$here/tools/fuzz/run.sh" "$fuzz_seconds"; fi
if step build "$here/tools/build.sh" -DJANKEN_WERROR=ON; then later step ctest ctest_suite "$here/build"; fi
if [ "${JANKEN_SANITIZE:-1}" != 0 ]; then
  if step asan-build asan_build; then later step asan-ctest asan_suite; fi
fi
# The browser build, and the browser tests against it through the real server.
if step web-build env JANKEN_JOBS="$jobs" bash "$here/tools/web.sh"; then later step web-tests web_tests; fi
# The same sources build with clang too (build-clang/), with its warnings as errors.
step clang-build clang_build || true
wait

status=0
echo "=== test: the steps (seconds; the side-by-side ones overlap)"
for name in setup build ctest server-tests asan-build asan-ctest web-build web-tests clang-build fuzz; do
  [ -f "$logs/$name.time" ] || continue
  read -r _ took rc <"$logs/$name.time"
  printf '  %-13s %5s  %s\n' "$name" "$took" "$([ "$rc" = 0 ] && echo passed || echo FAILED)"
  [ "$rc" = 0 ] || status=1
done
echo "  all           $(($(date +%s) - started))  on $jobs cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
