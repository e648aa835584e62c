#!/usr/bin/env bash
# Checks every tracked C/C++ file against the repository's .clang-format; prints the first place
# that differs in each file and fails when any does. Changes nothing: `clang-format -i FILE`
# applies the format.
#   scripts/check-format.sh [FILE...]   (default: every tracked *.h, *.hpp, *.c, *.cc, *.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
fi
echo "clang-format: $(clang-format --version)"
if [ ${#files[@]} -eq 0 ]; then
  echo "clang-format: no files"
  exit 0
fi

# One clang-format per batch of files, two batches at a time.
if printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P 2 clang-format --dry-run -Werror --ferror-limit=1 --style=file; then
  echo "clang-format: ${#files[@]} files formatted as .clang-format says"
else
  echo "clang-format: files above differ from .clang-format (clang-format -i FILE applies it)" >&2
  exit 1
fi
