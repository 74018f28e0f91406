#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the C++ tests (rules, engine, scenes driven
# headless, the Socket.IO client against a real server, end-to-end scripts, a hostile server),
# the server's, and the browser build's in chromium (tools/web.sh); then the whole C++ suite
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and the
# fuzz targets for a bounded time.
#
# JANKEN_SANITIZE=0 skips the sanitizer build; JANKEN_FUZZ_SECONDS sets the fuzzing time per
# target (default 30; 0 skips it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/tools/setup.sh"
"$here/tools/build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs="${JANKEN_JOBS:-$(nproc)}"
status=0
(cd "$here/build" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$here/server" && npm test) || status=1
# The browser build, and the browser tests against it through the real server.
if bash "$here/tools/web.sh"; then
  (cd "$here/tests/web" && npm test) || status=1
else
  status=1
fi

if [ "${JANKEN_SANITIZE:-1}" != 0 ]; then
  echo "test: the C++ suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
  # Leaks are checked too; the suppressions name only what the system libraries keep for good
  # (full stacks on malloc, so that a suppression sees the library that allocated).
  if JANKEN_BUILD_DIR="$here/build-asan" "$here/tools/build.sh" -DJANKEN_SANITIZE=ON; then
    (cd "$here/build-asan" &&
      ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0" \
      LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      ctest --output-on-failure -j "$jobs") || status=1
  else
    status=1
  fi
fi

fuzz_seconds="${JANKEN_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" != 0 ]; then
  "$here/tools/fuzz/run.sh" "$fuzz_seconds" || status=1
fi
exit $status
