#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: once in the Release
# build, then once more in a Debug build made with clang, with the standard
# library's and Qt's bounds checks, AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer on, where any report fails its test. That build
# also holds the fuzz harnesses, run over their corpora and for a short
# fresh run each. Before the builds, the layer check (each folder includes
# only what the README's folder table lets it, no widget header below the
# windows) and its own test, the size check (no function over 100 lines, no
# source file over 700) and its test, and that the CP932 table is still the
# one its script makes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PIKO_JOBS:-$(nproc)}
"$here/scripts/setup.sh"
"$here/scripts/checklayers.sh"
"$here/scripts/testchecklayers.sh"
"$here/scripts/testchecksizes.sh"
"$here/scripts/checksizes.sh"
python3 "$here/scripts/cp932table.py" --check
"$here/scripts/build.sh"
cd "${PIKO_BUILD_DIR:-$here/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs"

debug=${PIKO_DEBUG_BUILD_DIR:-$here/build-debug}
cmake -S "$here" -B "$debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DPIKO_BUILD_BENCHMARKS=OFF -DPIKO_BUILD_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="-D_GLIBCXX_ASSERTIONS -DQT_FORCE_ASSERTS" >/dev/null
cmake --build "$debug" --parallel "$jobs"
cd "$debug"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs"
