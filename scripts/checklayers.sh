#!/usr/bin/env bash
# The layers hold by construction: fails when a file includes a folder that
# the README's folder table does not let its own folder include, when a
# folder holding sources has no row in that table, when two source files
# share a name, and when a library below the windows includes a header of Qt
# Widgets. The table is read from the README itself, so the two never differ.
# scripts/checklayers.sh [ROOT]   (the checkout by default)
set -euo pipefail
here=$(cd "${1:-$(dirname "$0")/..}" && pwd)
readme=$here/README.md
[[ -f $readme ]] || { echo "no README.md in $here" >&2; exit 1; }

# The table's rows under "## Where the code is": the folders of the first
# column, and the folders of the third ("everything" there lets a row
# include any folder).
declare -A mayInclude=()
while IFS=$'\t' read -r folders allowed; do
  for folder in $folders; do
    mayInclude[$folder]=$allowed
  done
done < <(awk -F'|' '
  /^## / { inTable = ($0 ~ /^## Where the code is/) }
  inTable && /^\|/ && NF >= 5 && $2 !~ /^ *-+ *$/ && $2 !~ /^ *Folder *$/ {
    folders = ""; allowed = ""
    rest = $2
    while (match(rest, /`[^`]+\/`/)) {
      folders = folders " " substr(rest, RSTART + 1, RLENGTH - 3); rest = substr(rest, RSTART + RLENGTH)
    }
    rest = $4
    if (rest ~ /everything/) allowed = "*"
    while (match(rest, /`[^`]+\/`/)) {
      allowed = allowed " " substr(rest, RSTART + 1, RLENGTH - 3); rest = substr(rest, RSTART + RLENGTH)
    }
    printf "%s\t%s\n", folders, allowed
  }' "$readme")
if ((${#mayInclude[@]} == 0)); then
  echo "$readme: no folder table under \"## Where the code is\"" >&2
  exit 1
fi

found=0
sources=$(cd "$here" && find . -mindepth 1 \( -name "build*" -o -name ".*" \) -prune -o \
  -type f \( -name "*.cpp" -o -name "*.h" \) -print \
  | sed 's|^\./||' | sort)

# Every folder that holds sources has its row.
while IFS= read -r folder; do
  if [[ -z ${mayInclude[$folder]+set} ]]; then
    echo "$folder/ holds sources but has no row in the folder table of README.md" >&2
    found=1
  fi
done < <(dirname $sources | sort -u)

# No two source files share a name.
while IFS= read -r name; do
  echo "more than one source file is called $name:" $(grep -E "(^|/)${name//./\\.}\$" <<<"$sources") >&2
  found=1
done < <(basename -a $sources | sort | uniq -d)

# Each include of a folder is one that the including folder's row names; one
# in angle brackets too when its folder has a row, as the source root is on
# every target's include path.
while IFS=: read -r file line text; do
  if [[ $text == *\"* ]]; then
    included=${text#*\"}
    included=${included%%\"*}
  else
    included=${text#*<}
    included=${included%%>*}
    [[ -n ${mayInclude[${included%/*}]+set} ]] || continue
  fi
  [[ $included == */* ]] || continue
  from=${file%/*}
  to=${included%/*}
  [[ $to == "$from" ]] && continue
  if [[ -z ${mayInclude[$to]+set} ]]; then
    echo "$file:$line: includes \"$included\", from a folder the table of README.md does not name" >&2
    found=1
    continue
  fi
  allowed=" ${mayInclude[$from]-} "
  if [[ $allowed != *" * "* && $allowed != *" $to "* ]]; then
    echo "$file:$line: includes \"$included\", but $from/ may not include $to/ (README.md, Where the code is)" >&2
    found=1
  fi
done < <(cd "$here" && grep -nE '^\s*#\s*include\s*["<]' $sources || true)

# The libraries below the windows hold no widget.
widgets=$(qtpaths6 --query QT_INSTALL_HEADERS)/QtWidgets
[[ -d $widgets ]] || { echo "no Qt Widgets headers in $widgets" >&2; exit 1; }
folders=()
for folder in core holidays koyomi ical print printer ui/geometry; do
  [[ -d $here/$folder ]] && folders+=("$folder")
done
while IFS=: read -r file line header; do
  name=${header#*<}
  name=${name%>*}
  name=${name#QtWidgets/}
  if [[ -e $widgets/$name ]]; then
    echo "$file:$line: includes the widget header <$name>" >&2
    found=1
  fi
done < <(cd "$here" && grep -rnoE '^\s*#\s*include\s*<[A-Za-z/]+>' "${folders[@]}" || true)
exit $found
