#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: once in the Release
# build, then once more in a Debug build with the standard library's and Qt's
# bounds checks on, so a read past the end of a buffer aborts the test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
cd "${PIKO_BUILD_DIR:-$here/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"

debug=${PIKO_DEBUG_BUILD_DIR:-$here/build-debug}
cmake -S "$here" -B "$debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIKO_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS -DQT_FORCE_ASSERTS" >/dev/null
cmake --build "$debug" --parallel "$(nproc)"
cd "$debug"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
