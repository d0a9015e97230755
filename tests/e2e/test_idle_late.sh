#!/bin/bash
# A screen saver service that answers Inhibit 5 s late: every cookie it grants is given
# back exactly once, and none is left behind.
#  - a match that ends before the answer: the late cookie is given back as it comes, while
#    the game waits in its menus;
#  - a match that outlasts the answer: the cookie is given back when the match ends;
#  - a game stopped (SIGTERM) while its Inhibit is unanswered: it waits a moment at most,
#    ends, and the service drops the cookie it grants to the closed connection;
# The service logs every grant and every give-back (saver_service.py); at the end each
# granted cookie is given back (UnInhibit) or dropped once, none twice, none held.
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "$0")"
source "$here/session_bus.sh"
trap 'bus_stop; cleanup' EXIT
capture_audio /dev/null

bus_start
saver_start "$WORK/calls" --delay 5
export DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS"

count() { grep -c "^$1"$'\t' "$WORK/calls" || true; }
asked() { [[ "$(count Asked)" == "$1" ]]; }
granted() { [[ "$(count Inhibit)" == "$1" ]]; }
cookie() { awk -F '\t' -v n="$1" '$1 == "Inhibit" && ++i == n { print $2 }' "$WORK/calls"; }
given_back() { grep -qxF "$(printf 'UnInhibit\t%s' "$1")" "$WORK/calls"; }
dropped() { grep -qxF "$(printf 'Dropped\t%s' "$1")" "$WORK/calls"; }
# A match: 1 Player, Right held from before play starts and jump from then on, so that
# the player mostly lasts past the answer (4 matches in 5 last 8 s or more).
play() {
    xdotool keydown --window "$WID" Right 2>/dev/null || true
    choose 1 match
    xdotool keydown --window "$WID" Up 2>/dev/null || true
    wait_until 10 asked "$1" || fail "no Inhibit asked at play start: $(cat "$WORK/calls")"
}
let_go() { xdotool keyup --window "$WID" Right keyup --window "$WID" Up 2>/dev/null || true; }

# The match ends before the answer; the late cookie is given back at once, in the menu.
start_game
play 1
let_go
granted 0 || fail "the service answered too soon for this test: $(cat "$WORK/calls")"
press Escape 0.2
wait_until 10 game_over_shown || fail "no game-over screen after Escape"
game_over_to_menu
wait_until 15 granted 1 || fail "the service granted nothing: $(cat "$WORK/calls")"
first="$(cookie 1)"
wait_until 5 given_back "$first" || fail "the late cookie $first was not given back: $(cat "$WORK/calls")"

# A match that outlasts the answer: its cookie is held until the match ends. A player who
# dies first plays again, once that match's late cookie has been given back as above.
held=""
for n in 2 3 4 5; do
    play "$n"
    wait_until 15 granted "$n" || fail "the service granted nothing: $(cat "$WORK/calls")"
    if ! game_over_shown && ! given_back "$(cookie "$n")"; then
        held="$(cookie "$n")"
        break
    fi
    let_go
    wait_until 5 given_back "$(cookie "$n")" || fail "the late cookie $(cookie "$n") was not given back"
    wait_until 10 game_over_shown || fail "no game-over screen"
    game_over_to_menu
done
[[ -n "$held" ]] || fail "no match lasted until the answer"
let_go
press Escape 0.2
wait_until 10 game_over_shown || fail "no game-over screen after Escape"
wait_until 5 given_back "$held" || fail "cookie $held not given back at the match's end"
game_over_to_menu
exit_game

# Stopped while the Inhibit is unanswered: the game ends within its limit, and the cookie
# granted afterwards is dropped with the connection.
start_game
n="$(count Asked)"
play $((n + 1))
kill -s TERM "$GAME_PID"
wait_exit 5
[[ "$EXIT_STATUS" == 143 ]] || fail "SIGTERM: exit status $EXIT_STATUS, expected 143"
n="$(count Inhibit)"
wait_until_granted() { granted $((n + 1)); }
GAME_PID="$SAVER_PID" wait_until 15 wait_until_granted || fail "the last Inhibit was never answered"
last="$(cookie $((n + 1)))"
GAME_PID="$SAVER_PID" wait_until 5 dropped "$last" ||
    fail "cookie $last, granted after the game ended, is held: $(cat "$WORK/calls")"

# Each granted cookie given back or dropped once, nothing given back twice.
grep -q '^Unknown' "$WORK/calls" && fail "a cookie given back twice or never granted: $(cat "$WORK/calls")"
for ((i = 1; i <= $(count Inhibit); i++)); do
    c="$(cookie "$i")"
    ends="$(grep -cxE "(UnInhibit|Dropped)"$'\t'"$c" "$WORK/calls" || true)"
    [[ "$ends" == 1 ]] || fail "cookie $c ended $ends times: $(cat "$WORK/calls")"
done
echo "ok"
