#!/usr/bin/env bash
# The libraries below the windows hold no widget: fails when a file of theirs
# includes a header of Qt Widgets.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
widgets=$(qtpaths6 --query QT_INSTALL_HEADERS)/QtWidgets
[[ -d $widgets ]] || { echo "no Qt Widgets headers in $widgets" >&2; exit 1; }
folders=()
for folder in core holidays koyomi ical print printer ui/geometry; do
  [[ -d $here/$folder ]] && folders+=("$folder")
done
found=0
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
