#!/bin/bash
# The Windows build's tests, under Wine (scripts/windows --test runs them):
#
#   tests/windows/run.sh BUILD_WINDOWS      (HOPLARK_HOST_BUILD: the Linux build)
#
#   parity      hoplark-sim.exe under Wine and the Linux hoplark-sim give the same stdout,
#               traces and shot pixels over a table of argument lists: the same game
#   game        the game under Wine on a private X server with openbox: the window at
#               its scale, the menu's picture equal to the Linux game's, keys that start,
#               play and end a match, Exit, the close button, the command line
#   full_screen full screen from the options screen covers the monitor, centred on black,
#               and Windowed brings the window back, the game still drawing (twice)
#   high_heap   a build whose heap lies above 4 GB draws the menu (64-bit addresses)
#   installer   setup.exe /S installs (files, Start menu shortcut, uninstall entry), the
#               installed game shows its menu, the silent uninstaller removes everything
#
# HOPLARK_WINDOWS_TESTS="parity game" runs only those. Wine is not Windows: real DirectX
# drivers, Windows' DPI scaling, real pads and real sound are not seen here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
BUILD="$(cd "${1:?usage: run.sh BUILD_WINDOWS}" && pwd)"
HOST="${HOPLARK_HOST_BUILD:?the Linux build (HOPLARK_HOST_BUILD)}"
WORK="$(mktemp -d)"
failures=()
started_x=0
KEEPER_PID=""

cleanup() {
    [[ -n "${WINEPREFIX:-}" ]] && wineserver -k >/dev/null 2>&1 || true
    kill "$KEEPER_PID" 2>/dev/null || true
    ((started_x)) && xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

# A private X server unless scripts/test gave one.
if [[ -z "${HOPLARK_TEST_DISPLAY:-}" ]]; then
    source "$root/scripts/xvfb.sh"
    xvfb_start 1024x768 || { echo "windows tests: Xvfb did not start" >&2; exit 1; }
    started_x=1
    HOPLARK_TEST_DISPLAY="$XVFB_DISPLAY"
fi
export DISPLAY="$HOPLARK_TEST_DISPLAY"
# The X server starts afresh (and refuses connections a moment) whenever its last client
# leaves: one client stays connected for the whole run.
xprop -root -spy >/dev/null 2>&1 &
KEEPER_PID=$!

# One Wine prefix for the build, made once (about half a minute), with the crash dialog
# off: a crash then ends the program with a status instead of waiting for a click.
export WINEPREFIX="$BUILD/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -e "$WINEPREFIX/.ready" ]]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.ready"
fi

source "$here/tests.sh"
for t in ${HOPLARK_WINDOWS_TESTS:-parity game full_screen high_heap installer}; do
    echo "windows test: $t" >&2
    if (set -e; [[ -n "${HOPLARK_WINDOWS_TRACE:-}" ]] && set -x; "test_$t"); then
        echo "windows test: $t passed" >&2
    else
        echo "windows test: $t FAILED" >&2
        failures+=("$t")
    fi
    wineserver -k >/dev/null 2>&1 || true
done
((${#failures[@]} == 0)) || { echo "windows tests failed: ${failures[*]}" >&2; exit 1; }
echo "windows tests: all passed" >&2
