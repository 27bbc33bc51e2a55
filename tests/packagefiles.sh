#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stages the install as the Debian package lays it out (prefix /usr) and
# checks the files a desktop and a software centre read with their own
# validators, the manual page with man's warnings on, that the manual page
# and the README show every mode as --help does, and that the program, the
# manual page, the software centre's entry and the package changelog name
# the same version.
# Usage: packagefiles.sh BUILD_DIR SOURCE_DIR STAGE_DIR
set -uo pipefail
build=$1 source=$2 stage=$3
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

rm -rf "$stage"
if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null; then
  echo "FAIL: cmake --install into $stage" >&2
  exit 1
fi
desktop=$stage/usr/share/applications/piko.desktop
metainfo=$stage/usr/share/metainfo/org.example.piko.metainfo.xml
page=$stage/usr/share/man/man1/piko.1

# desktop-file-validate prints hints and warnings but exits 0 for them.
if ! report=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $report ]]; then
  fail "desktop-file-validate $desktop:"$'\n'"$report"
fi
if ! report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli validate --no-net $metainfo:"$'\n'"$report"
fi
# As lintian reads it: a UTF-8 terminal, every warning of groff shown.
if ! report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
  [[ -n $report ]]; then
  fail "man --warnings $page:"$'\n'"$report"
fi

squeeze() { sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//'; }
# "  piko --list-holidays FROM TO [--rules FILE]   description": the call
# ends where the description's column begins.
help_calls=$(QT_QPA_PLATFORM=offscreen "$build/piko" --help | grep -E '^  piko( |$)' | sed -E 's/^  //; s/ {2,}.*//' |
  squeeze)
[[ -n $help_calls ]] || fail "piko --help shows no call"
synopsis=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l "$page" 2>/dev/null | col -b |
  sed -n '/^SYNOPSIS$/,/^[A-Z]/{/^[A-Z]/d;p}' | squeeze | sed '/^$/d')
readme_calls=$(grep -E '^    piko( |$)' "$source/README.md" | squeeze)
while IFS= read -r call; do
  grep -Fxq -- "$call" <<<"$synopsis" || fail "piko.1's SYNOPSIS lacks \"$call\" that --help shows"
  awk -v call="$call" 'index($0, call " ") == 1 || $0 == call { found = 1 } END { exit !found }' <<<"$readme_calls" ||
    fail "README.md's command line lacks \"$call\" that --help shows"
done <<<"$help_calls"
while IFS= read -r call; do
  grep -Fxq -- "$call" <<<"$help_calls" || fail "piko.1's SYNOPSIS shows \"$call\" that --help does not"
done <<<"$synopsis"

version=$("$build/piko" --version | sed -nE 's/^piko \(.*\) ([0-9][0-9.]*)$/\1/p')
[[ -n $version ]] || fail "piko --version names no version"
changelog=$(sed -nE '1s/^piko \(([^)-]+)(-[^)]*)?\).*/\1/p' "$source/debian/changelog")
release=$(grep -m1 -oE '<release version="[^"]+"' "$metainfo" | sed -E 's/.*"(.*)"/\1/')
header=$(sed -nE 's/^\.TH PIKO 1 [^ ]+ "piko ([^"]+)".*/\1/p' "$page")
for named in "debian/changelog:$changelog" "the metainfo's newest release:$release" "piko.1's header:$header"; do
  [[ ${named##*:} == "$version" ]] || fail "${named%:*} names \"${named##*:}\", the program $version"
done

rm -rf "$stage"
exit $failed
