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

# The check on the changed copy must fail, its message holding `expected`.
refuses() {
  local name=$1 expected=$2
  if "$here/scripts/checklayers.sh" "$scratch/tree" 2>"$scratch/err"; then
    fail "$name: passed"
  elif ! grep -qF -- "$expected" "$scratch/err"; then
    fail "$name: said $(cat "$scratch/err")"
  fi
}

# The changes that are not one include: the table is read from the README
# (a folder left out of a row, a row left out, no table), a folder of
# sources without a row, two files of one name.
printRowWithoutKoyomi() {
  sed -i 's/^\(| `print\/` .*| `core\/`, `holidays\/`\), `koyomi\/` |$/\1 |/' "$scratch/tree/README.md"
}
noIcalendarWindowRow() { sed -i '/^| `ui\/icalendar\/` /d' "$scratch/tree/README.md"; }
noFolderTable() { sed -i 's/^## Where the code is$/## The code/' "$scratch/tree/README.md"; }
folderWithoutRow() {
  mkdir -p "$scratch/tree/extras"
  printf '// SPDX-License-Identifier: MIT\n#pragma once\n' >"$scratch/tree/extras/helper.h"
}
twoFilesOfOneName() {
  printf '// SPDX-License-Identifier: MIT\n#pragma once\n' | tee "$scratch/tree/core/twice.h" >"$scratch/tree/holidays/twice.h"
}

# name | the change: "inject FILE LINE" writes a new source file of the
# copy, LINE after its licence line; any other word is a function above |
# what the message must hold
while IFS='|' read -r name change expected; do
  copyTree
  read -r verb rest <<<"$change"
  if [[ $verb == inject ]]; then
    printf '// SPDX-License-Identifier: MIT\n%s\n' "${rest#* }" >"$scratch/tree/${rest%% *}"
  else
    "$verb"
  fi
  refuses "$name" "$expected"
done <<'CASES'
core includes print|inject core/layercase.cpp #include "print/monthgrid.h"|core/layercase.cpp:2: includes "print/monthgrid.h", but core/ may not include print/
print includes ui|inject print/layercase.cpp #include "ui/common/twips.h"|print/layercase.cpp:2: includes "ui/common/twips.h", but print/ may not include ui/common/
koyomi includes holidays|inject koyomi/layercase.h #include "holidays/holidayclass.h"|koyomi/layercase.h:2: includes "holidays/holidayclass.h", but koyomi/ may not include holidays/
holidays includes print, spaced|inject holidays/layercase.cpp   #  include "print/pagerenderer.h"|holidays/layercase.cpp:2: includes "print/pagerenderer.h", but holidays/ may not include print/
core includes print in angle brackets|inject core/layercase.h #include <print/pagerenderer.h>|core/layercase.h:2: includes "print/pagerenderer.h", but core/ may not include print/
ui geometry includes ui common|inject ui/geometry/layercase.h #include "ui/common/twips.h"|ui/geometry/layercase.h:2: includes "ui/common/twips.h", but ui/geometry/ may not include ui/common/
a folder the table does not name|inject print/layercase.h #include "extras/helper.h"|print/layercase.h:2: includes "extras/helper.h", from a folder the table of README.md does not name
a widget header below the windows|inject print/layercase.cpp #include <QWidget>|print/layercase.cpp:2: includes the widget header <QWidget>
print's row without koyomi/|printRowWithoutKoyomi|but print/ may not include koyomi/
no row for ui/icalendar/|noIcalendarWindowRow|ui/icalendar/ holds sources but has no row
a folder of sources without a row|folderWithoutRow|extras/ holds sources but has no row
two files of one name|twoFilesOfOneName|more than one source file is called twice.h: core/twice.h holidays/twice.h
no folder table|noFolderTable|no folder table
CASES

if ((failures > 0)); then
  exit 1
fi
echo "the layer check refuses every change it should"
