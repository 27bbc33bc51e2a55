#!/usr/bin/env bash
# The size check itself under test: on a small tree of its own, functions and
# files at the limits pass and one line more fails, naming the place.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A function of the given number of lines, from its name to its brace.
function_of() {
  local name=$1 lines=$2
  echo "int $name(int x)"
  echo "{"
  for ((i = 0; i < lines - 3; ++i)); do
    echo "    x += [x] { return x + $i; }();"
  done
  echo "}"
}

# A file of the given number of lines.
file_of() {
  local lines=$1
  echo "// SPDX-License-Identifier: MIT"
  for ((i = 1; i < lines; ++i)); do
    echo "// line $i"
  done
}

tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/core" "$scratch/tree/print" "$scratch/tree/ui/options"
  function_of atTheLimit 100 >"$scratch/tree/print/limit.cpp"
  file_of 700 >"$scratch/tree/ui/options/long.h"
  file_of 1200 >"$scratch/tree/core/cp932table.cpp"
}

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

tree
if ! "$here/scripts/checksizes.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "at the limits: $(cat "$scratch/err")"
fi

# name | file of the tree | what it gets | what the message must hold
cases=(
  "a function of 101 lines|print/long.cpp|function_of tooLong 101|print/long.cpp:1: tooLong: 101 lines, more than 100"
  "a method of 101 lines in a header|ui/options/view.h|{ echo 'struct View {'; function_of paint 101; echo '};'; }|ui/options/view.h:2: View::paint: 101 lines, more than 100"
  "a file of 701 lines|core/big.cpp|file_of 701|core/big.cpp: 701 lines, more than 700"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file make expected <<<"$row"
  tree
  eval "$make" >"$scratch/tree/$file"
  if "$here/scripts/checksizes.sh" "$scratch/tree" 2>"$scratch/err"; then
    fail "$name: passed"
  elif ! grep -qF -- "$expected" "$scratch/err"; then
    fail "$name: said $(cat "$scratch/err")"
  fi
done

if ((failures > 0)); then
  exit 1
fi
echo "the size check refuses every size it should"
