#!/usr/bin/env bash
# Checks that C++ files follow .clang-format:
#   scripts/check-format.sh          every tracked C++ file (what CI runs: a
#                                    clean clone has no base to diff against)
#   scripts/check-format.sh BASE     the C++ files changed since BASE (e.g. main)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
command -v clang-format >/dev/null || { echo "check-format: clang-format not found" >&2; exit 1; }
patterns=('*.cpp' '*.h')
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$(git merge-base "$1" HEAD)" -- "${patterns[@]}")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ((${#files[@]} == 0)); then
  echo "check-format: no C++ files to check"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
