#!/bin/bash
# Shows that tools/check-headers.sh refuses what it is there to refuse: on a copy of the sources
# (never the real tree) it must pass as it is, and fail once an upward include or a Windows header
# in a portable file is planted.
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/cmake"
  cp -r "$root/src" "$work/tree/src"
  cp "$root/cmake/layers.txt" "$work/tree/cmake/"
}

# expect <pass|fail> <what> [file line]: plants the line at the top of the file, runs the check.
expect() {
  local want=$1 what=$2 file=$3 line=$4 out rc
  fresh_copy
  [ -n "$file" ] && sed -i "1i $line" "$work/tree/$file"
  out=$("$root/tools/check-headers.sh" "$work/tree" 2>&1)
  rc=$?
  if [ "$want" = pass ] && [ $rc != 0 ]; then
    echo "FAIL: $what: the check refused it: $out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && { [ $rc = 0 ] || ! grep -q "$file" <<<"$out"; }; then
    echo "FAIL: $what: the check did not name $file (exit $rc): $out"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

expect pass "the tree as it is"
for upper in profile/profile.h macro/macro_tree.h device/apply.h; do
  expect fail "controls including $upper" src/controls/png_slider.h "#include \"$upper\""
done
expect fail "config including controls" src/config/settings.cpp '#include "controls/png_slider.h"'
# Spelt in two pieces so that the check, which also reads tools/, does not take this line for one.
expect fail "a portable file including windows.h" src/controls/png_slider.cpp '#include <'windows.h'>'
exit $((failures > 0))
