#!/bin/bash
# The ThreadSanitizer build of the measuring program (the game's own sources on Allegro's
# real timer thread, in the private X server) with crowds of 100000 and 1000 enemies: the
# index the timer thread keeps of the crowd, the ground's owners it publishes and the
# frames that read them while it works, without a single report.
dir="${HOPLARK_TSAN_BUILD:-}"
if [[ -z "$dir" || ! -x "$dir/hoplark-measure" || -z "${HOPLARK_TEST_DISPLAY:-}" ]]; then
    echo "skipped: needs the thread sanitizer build with hoplark-measure and a display (run through scripts/test)"
    exit 77
fi
export DISPLAY="$HOPLARK_TEST_DISPLAY"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
TSAN_OPTIONS="halt_on_error=0 exitcode=66 log_path=$work/report" \
    "$dir/hoplark-measure" --seconds 2 --rounds 1 --crowds 100000,1000 \
    --rate-seconds 7 --rate-crowd 1000 --startup-runs 1 >"$work/out" 2>"$work/err" || status=$?
if compgen -G "$work/report*" >/dev/null; then
    cat "$work"/report* >&2
    echo "FAIL: ThreadSanitizer reports" >&2
    exit 1
fi
if [[ "$status" != 0 ]] || ! grep -q '"play_fps"' "$work/out"; then
    cat "$work/out" >&2
    grep -v '^ALSA lib ' "$work/err" >&2
    echo "FAIL: the measuring run did not finish (status $status)" >&2
    exit 1
fi
echo "ok"
