#!/bin/bash
# Runs the AddressSanitizer + UndefinedBehaviorSanitizer build's hoplark_reliability
# (soak N, or fullpool): the run must pass its own checks and leave no sanitizer report,
# leaks at exit included.
set -euo pipefail
dir="${HOPLARK_ASAN_BUILD:-}"
if [[ -z "$dir" ]]; then
    echo "skipped: no AddressSanitizer build (scripts/test builds one and sets HOPLARK_ASAN_BUILD)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Freed memory is held back in a quarantine to catch late uses, and the sanitizer keeps
# the call stack of every allocation and release; both grow the process for a long time,
# so the quarantine is kept small and the stacks are not kept. (The soak checks the heap by
# the allocator's own count of live bytes, which neither grows.) To see the stacks of a
# reported fault, run again with malloc_context_size=30.
export ASAN_OPTIONS="log_path=$work/report:exitcode=66:detect_leaks=1:quarantine_size_mb=1:malloc_context_size=0"
export UBSAN_OPTIONS="log_path=$work/report:halt_on_error=1:print_stacktrace=1"
status=0
"$dir/tests/hoplark_reliability" "$@" || status=$?
if compgen -G "$work/report*" >/dev/null; then
    echo "FAIL: sanitizer reports:" >&2
    cat "$work"/report* >&2
    exit 1
fi
[[ "$status" == 0 ]] || { echo "FAIL: hoplark_reliability $* ended with status $status" >&2; exit 1; }
echo "no sanitizer report"
