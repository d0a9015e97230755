# xvfb.sh: a private X server on a free display, for the scripts and the end-to-end tests
# that need one. Sourced, not run.
#
#   xvfb_start WxH [OPTION...]
#                    starts Xvfb with one screen of W x H at 24 bits on a display it picks
#                    itself (-displayfd), with any further Xvfb options given, and waits up
#                    to 10 s until it is ready. Sets XVFB_PID and XVFB_DISPLAY (":N").
#                    Status 1 if it did not start (then nothing is left running).
#   xvfb_stop        stops it, if it runs, and waits for it to end. Safe to call in an EXIT
#                    trap set before xvfb_start.

XVFB_PID=""
XVFB_DISPLAY=""

xvfb_start() {
    local fdfile
    fdfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${1:?xvfb_start needs the screen size WxH}x24" -nolisten tcp \
        "${@:2}" 3>"$fdfile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s "$fdfile" ]] && break; sleep 0.1; done
    if [[ -s "$fdfile" ]]; then
        XVFB_DISPLAY=":$(head -n1 "$fdfile")"
        rm -f "$fdfile"
        return 0
    fi
    rm -f "$fdfile"
    xvfb_stop
    return 1
}

xvfb_stop() {
    if [[ -n "$XVFB_PID" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    XVFB_PID=""
}
