#!/usr/bin/env bash
# Configures and builds in Release into build/ (or $PIKO_BUILD_DIR): everything,
# or only the targets named (scripts/build.sh piko).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PIKO_BUILD_DIR:-$here/build}
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${PIKO_JOBS:-$(nproc)}" "${targets[@]}"
