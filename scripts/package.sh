#!/usr/bin/env bash
# Builds the Debian package of the checkout with debhelper (debian/) and
# checks it with lintian. Everything it writes stays in build-package/ (or
# $PIKO_PACKAGE_DIR): the sources are copied to a folder there, so that
# dpkg-buildpackage's files beside the source folder land there too. The
# last line printed is the path of the .deb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${PIKO_PACKAGE_DIR:-$here/build-package}
jobs=${PIKO_JOBS:-$(nproc)}

"$here/scripts/setup.sh" dpkg-dev debhelper lintian

# The package's version is the program's (and a packaging revision): the
# changelog must name the one CMake builds.
cmake_version=$(sed -nE 's/^project\(piko VERSION ([0-9.]+) .*/\1/p' "$here/CMakeLists.txt")
package_version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
if [[ ${package_version%-*} != "$cmake_version" ]]; then
  echo "debian/changelog is at $package_version but CMakeLists.txt builds $cmake_version:" \
    "add an entry for $cmake_version-1 at its top" >&2
  exit 1
fi

# The checkout as it is, uncommitted changes included, without build folders.
src=$out/piko-$cmake_version
rm -rf "$out"
mkdir -p "$src" "$out/tmp"
# The compilers' and lintian's temporary files too (lintian leaves some).
export TMPDIR=$out/tmp
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      # A file deleted but not yet committed is left out.
      if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done |
    tar --null --files-from=- -cf -) | tar -xf - -C "$src"
else
  (cd "$here" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$src"
fi

if ! (cd "$src" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq --no-install-recommends "$src"
fi

(cd "$src" && DEB_BUILD_OPTIONS="noddebs parallel=$jobs" dpkg-buildpackage -b -us -uc)

arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$out/piko_${package_version}_${arch}.deb
[[ -f $deb ]] || { echo "dpkg-buildpackage made no $deb" >&2; exit 1; }
lintian --display-info --fail-on error,warning "$deb"
rm -rf "$out/tmp"
echo "$deb"
