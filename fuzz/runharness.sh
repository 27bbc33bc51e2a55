#!/bin/sh
# Runs a fuzz harness as a test. LeakSanitizer's tracer thread sometimes
# crashes by itself on a loaded machine ("Tracer caught signal"); that says
# nothing about the code, so such a run is repeated, at most twice. Any
# other failure, a leak report included, fails at once.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
    "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if [ "$status" -eq 0 ] || ! grep -q "Tracer caught signal" "$log"; then
        exit "$status"
    fi
    echo "runharness: the leak checker's tracer crashed (attempt $attempt); running again" >&2
done
exit "$status"
