#!/usr/bin/env bash
# Measures what a reader takes in at once: fails naming every function of the
# program's folders longer than 100 lines and every source file longer than
# 700 (the generated CP932 table aside). Function lengths come from
# universal-ctags, from the line of the name to the closing brace; a lambda
# counts with the function around it.
# scripts/checksizes.sh [ROOT]   (the checkout by default)
set -euo pipefail
here=$(cd "${1:-$(dirname "$0")/..}" && pwd)
maxFunction=100
maxFile=700
folders=(core holidays koyomi ical print printer ui app)
command -v ctags >/dev/null || { echo "ctags (universal-ctags) is not installed" >&2; exit 1; }
cd "$here"
present=()
for folder in "${folders[@]}"; do
  [[ -d $folder ]] && present+=("$folder")
done
found=0

while read -r lines file; do
  echo "$file: $lines lines, more than $maxFile" >&2
  found=1
done < <(find "${present[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) ! -path core/cp932table.cpp -print0 \
  | xargs -0 wc -l | awk -v most="$maxFile" '$2 != "total" && $1 > most { print $1, $2 }' | sort -k2)

while IFS=$'\t' read -r lines place; do
  echo "$place: $lines lines, more than $maxFunction" >&2
  found=1
done < <(find "${present[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 ctags --languages=C++ --map-C++=+.h --kinds-C++=f --fields=+ne --extras=-q -f - \
  | awk -F'\t' -v most="$maxFunction" '
      $1 !~ /^__anon/ {
        start = 0; end = 0; scope = ""
        for (i = 4; i <= NF; i++) {
          if ($i ~ /^line:/) start = substr($i, 6)
          if ($i ~ /^end:/) end = substr($i, 5)
          if ($i ~ /^(class|struct|namespace):/) { scope = $i; sub(/^[a-z]+:/, "", scope); sub(/^__anon[0-9a-f]+(::)?/, "", scope) }
        }
        name = scope != "" ? scope "::" $1 : $1
        if (end - start + 1 > most) printf "%d\t%s:%d: %s\n", end - start + 1, $2, start, name
      }' | sort -t$'\t' -k2)
exit $found
