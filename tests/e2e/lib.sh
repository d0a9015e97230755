# lib.sh: helpers for the end-to-end tests, which drive the real game in a private X
# server (scripts/test passes its display in HOPLARK_TEST_DISPLAY).
set -euo pipefail

export DISPLAY="${HOPLARK_TEST_DISPLAY:?run through scripts/test (needs HOPLARK_TEST_DISPLAY)}"
BIN="${HOPLARK_BIN:?}"
WORK="$(mktemp -d)"
GAME_PID=""
WID=""

cleanup() {
    [[ -n "$GAME_PID" ]] && kill -9 "$GAME_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$WORK/stderr" ]] && { echo "--- game stderr:" >&2; cat "$WORK/stderr" >&2; }
    exit 1
}

# start_game [binary [argument...]]: starts the game, waits for its window, sets GAME_PID
# and WID.
start_game() {
    local bin="${1:-$BIN}"
    "$bin" "${@:2}" >"$WORK/stdout" 2>"$WORK/stderr" &
    GAME_PID=$!
    WID=""
    for _ in $(seq 100); do
        WID="$(xdotool search --pid "$GAME_PID" --name '^Hoplark$' 2>/dev/null | head -n1 || true)"
        [[ -n "$WID" ]] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited before opening its window"
        sleep 0.1
    done
    [[ -n "$WID" ]] || fail "no window titled Hoplark appeared"
    sleep 0.5 # first frames
}

# press KEY [hold seconds]: holds a key down long enough for the game's key state to see it.
press() {
    xdotool keydown --window "$WID" "$1" 2>/dev/null
    sleep "${2:-0.06}"
    xdotool keyup --window "$WID" "$1" 2>/dev/null || true # the game may be gone
}

# exit_game: from the main menu with "1 Player" highlighted, Down five times to "Exit" and
# Enter; the game must end with status 0.
exit_game() {
    for _ in 1 2 3 4 5; do press Down; sleep 0.3; done
    press Return
    wait_exit 10
    [[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Exit"
}

# rnd N: a random integer 0 ... N-1 (seed RANDOM first to make a run repeatable).
rnd() { echo $((RANDOM % $1)); }

# mash SECONDS KEY...: holds and releases the keys at random, then releases them all.
mash() {
    local until=$((SECONDS + $1)) k
    shift
    local keys=("$@")
    local -A held=()
    while ((SECONDS < until)); do
        k="${keys[$(rnd ${#keys[@]})]}"
        if [[ -n "${held[$k]:-}" ]]; then
            xdotool keyup --window "$WID" "$k" 2>/dev/null || true
            unset "held[$k]"
        else
            xdotool keydown --window "$WID" "$k" 2>/dev/null || true
            held[$k]=1
        fi
        sleep "0.0$(rnd 9)$(rnd 10)"
    done
    for k in "${!held[@]}"; do xdotool keyup --window "$WID" "$k" 2>/dev/null || true; done
    sleep 0.3
}

# shot FILE: a screenshot of the game's window as PNG.
shot() {
    xwd -id "$WID" -silent | /usr/bin/convert xwd:- "$1"
}

# pixel FILE X Y: prints "R G B" of a pixel, reduced to 16-bit colour (5-6-5 bits).
pixel() {
    /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: |
        awk '{ printf "%d %d %d\n", int($1/8), int($2/4), int($3/8) }'
}

# rgb565 R G B: the colour as the game shows it, in the same reduced form.
rgb565() { echo "$(($1 / 8)) $(($2 / 4)) $(($3 / 8))"; }

# wait_exit SECONDS: waits for the game to end and sets EXIT_STATUS to its exit status.
# Call it directly, not in $(...): only this shell can collect the game's status.
wait_exit() {
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID" && EXIT_STATUS=0 || EXIT_STATUS=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not exit within $1 s"
}

# capture_audio FILE: from now on, the game's sound goes to FILE (raw, 16-bit stereo,
# 44100 Hz) through a private ALSA configuration instead of a sound card.
capture_audio() {
    cat >"$WORK/asound.conf" <<CONF
pcm.!default {
    type plug
    slave {
        pcm "capture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.capture {
    type file
    slave.pcm "sink"
    file "$1"
    format "raw"
}
pcm.sink {
    type null
}
CONF
    export ALSA_CONFIG_PATH="$WORK/asound.conf"
}
