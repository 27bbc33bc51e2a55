#!/usr/bin/env bash
# Sets up, builds what the program needs (itself and its modules; not the
# tests and benchmarks, which scripts/test.sh builds) and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" piko
exec "${PIKO_BUILD_DIR:-$here/build}/piko" "$@"
