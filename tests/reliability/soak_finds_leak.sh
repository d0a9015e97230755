#!/bin/bash
# The soak's memory check finds a small leak: 100 matches in which the game keeps 8 more
# bytes every frame (memory it still points at, which no leak checker at exit reports) must
# end with the heap fault, in this build and in the AddressSanitizer build where the soak
# itself runs (when scripts/test has made it).
#   soak_finds_leak.sh PLAIN_BUILD_RELIABILITY_PROGRAM
set -euo pipefail
programs=("$1")
[[ -n "${HOPLARK_ASAN_BUILD:-}" ]] && programs+=("$HOPLARK_ASAN_BUILD/tests/hoplark_reliability")
# The sanitizer's own leak report at exit would be about the planted bytes too; the check
# wanted here is the soak's.
export ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=1:malloc_context_size=0"
for program in "${programs[@]}"; do
    status=0
    out="$("$program" soak 100 --leak 8 2>&1)" || status=$?
    if [[ "$status" != 1 ]] || ! grep -q '^FAULT: the heap grew by' <<<"$out"; then
        echo "FAIL: $program kept 8 bytes a frame and the soak did not find it (status $status):" >&2
        echo "$out" | tail -n 5 >&2
        exit 1
    fi
    echo "$program: $(grep '^FAULT' <<<"$out")"
done
