#!/bin/bash
# A stop signal ends the game at once, whatever it is doing: starting, in the menu or in
# a match; it never hangs. The game dies of the signal itself (status 128 + signal number).
source "${HOPLARK_E2E_LIB:?}" || exit 1
RANDOM=7
ulimit -c 0 # SIGQUIT would leave a core file
# The X server starts afresh whenever its last client leaves, and a game started at that
# moment finds no display: a client that stays connected keeps it from resetting while
# the games come and go.
xprop -root -spy >/dev/null 2>&1 &
keeper=$!
trap 'kill "$keeper" 2>/dev/null || true; cleanup' EXIT

stop_after() { # signal, seconds to wait before it, keys to hold meanwhile (optional)
    local sig="$1" delay="$2"
    shift 2
    "$BIN" >"$WORK/stdout" 2>"$WORK/stderr" &
    GAME_PID=$!
    sleep "$delay"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself before SIG$sig"
    kill -s "$sig" "$GAME_PID"
    wait_exit 5
    local want=$((128 + $(kill -l "$sig")))
    [[ "$EXIT_STATUS" == "$want" ]] ||
        fail "SIG$sig after ${delay}s: exit status $EXIT_STATUS, expected $want"
}

# During start-up and the first menu frames, at random moments.
for _ in $(seq 12); do
    stop_after TERM "0.0$(rnd 10)"
    stop_after TERM "0.$(rnd 4)$(rnd 10)"
done
stop_after INT 0.3
stop_after QUIT 0.3

# In a match: 1 Player, then the signal while frames are drawn flat out.
for _ in $(seq 6); do
    start_game
    press Return
    sleep "0.$((3 + $(rnd 6)))"
    kill -s TERM "$GAME_PID"
    wait_exit 5
    [[ "$EXIT_STATUS" == 143 ]] || fail "SIGTERM in a match: exit status $EXIT_STATUS"
done
echo "ok"
