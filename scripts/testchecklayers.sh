#!/usr/bin/env bash
# The layer check itself under test: it passes on the checkout, and each row
# below changes one thing in a copy of it that the check must refuse, with a
# message naming the place.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

copyTree() {
  rm -rf "$scratch/tree"
  mkdir "$scratch/tree"
  (cd "$here" && tar --exclude="./build*" --exclude=./.git --exclude=./fuzz/corpus --exclude=./docs --exclude=./tests/data -cf - .) | tar -xf - -C "$scratch/tree"
}

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

copyTree
if ! "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "the unchanged tree: $(cat "$scratch/err")"
fi

# name | file of the copy | line put after its first line | what the message must hold
cases=(
  "core includes print|core/isodate.cpp|#include \"print/monthgrid.h\"|core/isodate.cpp:2: includes \"print/monthgrid.h\", but core/ may not include print/"
  "print includes ui|print/printrange.cpp|#include \"ui/common/twips.h\"|print/printrange.cpp:2: includes \"ui/common/twips.h\", but print/ may not include ui/common/"
  "koyomi includes holidays|koyomi/koyomi.h|#include \"holidays/holidayclass.h\"|koyomi/koyomi.h:2: includes \"holidays/holidayclass.h\", but koyomi/ may not include holidays/"
  "holidays includes print|holidays/holidayclass.cpp|  #  include \"print/pagerenderer.h\"|holidays/holidayclass.cpp:2: includes \"print/pagerenderer.h\", but holidays/ may not include print/"
  "core includes print in angle brackets|core/isodate.h|#include <print/pagerenderer.h>|core/isodate.h:2: includes \"print/pagerenderer.h\", but core/ may not include print/"
  "ui geometry includes ui common|ui/geometry/twipsscale.h|#include \"ui/common/twips.h\"|ui/geometry/twipsscale.h:2: includes \"ui/common/twips.h\", but ui/geometry/ may not include ui/common/"
  "a folder the table does not name|print/printrange.h|#include \"extras/helper.h\"|print/printrange.h:2: includes \"extras/helper.h\", from a folder the table of README.md does not name"
  "a widget header below the windows|print/printrange.cpp|#include <QWidget>|print/printrange.cpp:2: includes the widget header <QWidget>"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$row"
  copyTree
  sed -i "1a\\$line" "$scratch/tree/$file"
  if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
    fail "$name: passed"
  elif ! grep -qF -- "$expected" "$scratch/err"; then
    fail "$name: said $(cat "$scratch/err")"
  fi
done

# The table is read from the README: a folder left out of a row, a row left
# out, a folder without a row.
copyTree
sed -i 's/^| `print\/` \(.*\)| `core\/`, `holidays\/`, `koyomi\/` |$/| `print\/` \1| `core\/`, `holidays\/` |/' "$scratch/tree/README.md"
if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "print's row without koyomi/: passed"
elif ! grep -qF 'but print/ may not include koyomi/' "$scratch/err"; then
  fail "print's row without koyomi/: said $(cat "$scratch/err")"
fi

copyTree
sed -i '/^| `ui\/icalendar\/` /d' "$scratch/tree/README.md"
if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "no row for ui/icalendar/: passed"
elif ! grep -qF 'ui/icalendar/ holds sources but has no row' "$scratch/err"; then
  fail "no row for ui/icalendar/: said $(cat "$scratch/err")"
fi

copyTree
mkdir -p "$scratch/tree/extras"
printf '// SPDX-License-Identifier: MIT\n#pragma once\n' >"$scratch/tree/extras/helper.h"
if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "a folder of sources without a row: passed"
elif ! grep -qF 'extras/ holds sources but has no row' "$scratch/err"; then
  fail "a folder of sources without a row: said $(cat "$scratch/err")"
fi

copyTree
cp "$scratch/tree/core/isodate.h" "$scratch/tree/holidays/isodate.h"
if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "two files of one name: passed"
elif ! grep -qF 'more than one source file is called isodate.h: core/isodate.h holidays/isodate.h' "$scratch/err"; then
  fail "two files of one name: said $(cat "$scratch/err")"
fi

copyTree
sed -i 's/^## Where the code is$/## The code/' "$scratch/tree/README.md"
if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
  fail "no folder table: passed"
elif ! grep -qF 'no folder table' "$scratch/err"; then
  fail "no folder table: said $(cat "$scratch/err")"
fi

if ((failures > 0)); then
  exit 1
fi
echo "the layer check refuses every change it should"
