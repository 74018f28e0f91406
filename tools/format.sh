#!/usr/bin/env bash
# Formats the C++ sources in place with the repository's .clang-format (Debian's clang-format 14).
#   tools/format.sh            formats every tracked .cpp and .h file
#   tools/format.sh --check    changes nothing: lists the files that differ and fails if any does
#   tools/format.sh [--check] FILE...   the same for the files named
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
format="${JANKEN_CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
[ -n "$format" ] || { echo "format: no clang-format (apt-get install clang-format)" >&2; exit 1; }
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
if [ $# -gt 0 ]; then files=("$@"); else mapfile -t files < <(git ls-files '*.cpp' '*.h'); fi

if [ $check = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${JANKEN_JOBS:-$(nproc)}" "$format" -i --style=file
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  "$format" --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (bash tools/format.sh formats them)" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
