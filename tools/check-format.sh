#!/bin/bash
# Names the C and C++ files of src/, libs/, tests/ and fuzz/ that .clang-format would lay out
# otherwise, and fails if there are any. With --fix it reformats them in place instead.
cd "$(dirname "$0")/.." || exit 2
fix=0
[ "$1" = --fix ] && fix=1
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (tools/install-deps.sh installs it)" >&2
  exit 2
fi
off=()
while IFS= read -r -d '' file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    off+=("$file")
  fi
done < <(find src libs tests fuzz -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 | sort -z)
if [ ${#off[@]} = 0 ]; then
  echo "check-format: every C/C++ file follows .clang-format"
  exit 0
fi
if [ $fix = 1 ]; then
  clang-format --style=file -i "${off[@]}"
  echo "check-format: reformatted ${#off[@]} file(s):"
  printf '  %s\n' "${off[@]}"
  exit 0
fi
echo "check-format: ${#off[@]} file(s) off the layout of .clang-format (tools/check-format.sh --fix reformats them):" >&2
printf '  %s\n' "${off[@]}" >&2
exit 1
