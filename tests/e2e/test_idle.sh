#!/bin/bash
# The desktop's idle is held off while a match is played, and only then:
#  - with a screen saver service on the session bus (a stand-in that records its calls):
#    Inhibit("hoplark", "playing a match") at play start, and UnInhibit with the same
#    cookie when the match ends (Escape, death) or the game ends during one (a stop
#    signal, the window closed, a lost display); no call in the menus or on the game-over
#    screen;
#  - with a service that refuses, no bus, a bus without the service, or a bus that has
#    stopped answering: the X server's own screen saver stays off during play, past its
#    timeout, and comes on once the match is over; nothing on stderr.
# (test_idle_late.sh: a service that answers late.)
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "$0")"
source "$here/session_bus.sh"
source "$here/desktops.sh"
source "$here/../../scripts/xvfb.sh"

# A player who holds Right from the start and jump soon after mostly stays alive long
# enough to see the screen saver held off: in 200 of hoplark-sim's matches, 4 in 5 lasted
# 8 s or more, though one ended after 2.6 s. (A player who dies too soon plays again.) The
# test's X server gets its screen saver's timeout and these keys' autorepeat back whatever
# happens (autorepeat off keeps a held key from counting as input).
held_keys=(Right Up)
keycodes=()
for k in "${held_keys[@]}"; do
    keycodes+=("$(xmodmap -pke | awk -v k="$k" '$4 == k && !c { c = $2 } END { print c }')")
    [[ -n "${keycodes[-1]}" ]] || fail "no keycode for $k"
done
restore_x() {
    xset s default 2>/dev/null || true
    for c in "${keycodes[@]}"; do xset r "$c" 2>/dev/null || true; done
}
trap 'restore_x; desktops_stop; xvfb_stop; bus_stop; cleanup' EXIT
hold() { xdotool keydown --window "$WID" "$1" 2>/dev/null || true; }
let_go_keys() {
    for k in "${held_keys[@]}"; do xdotool keyup --window "$WID" "$k" 2>/dev/null || true; done
}
capture_audio /dev/null # a sound device that is always there, so stderr stays empty

# --- On a session bus with the service ------------------------------------------------------
bus_start
saver_start "$WORK/calls"
export DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS"

calls() { grep -Ev '^(ready|Asked)' "$WORK/calls" || true; }
inhibits() { calls | grep -c '^Inhibit' || true; }
inhibited() { [[ "$(inhibits)" == "$1" ]]; }
last_cookie() { calls | awk -F '\t' '$1 == "Inhibit" { c = $2 } END { print c }'; }
released() { calls | grep -qxF "$(printf 'UnInhibit\t%s' "$1")"; }

# play_until_inhibited N [idle]: 1 Player from the main menu, holding Right from before
# play starts and jump from then on (Up in the menu would move the highlight), unless told
# idle; the service must get its Nth Inhibit, with the game's name and reason. Sets COOKIE.
play_until_inhibited() {
    [[ "${2:-}" == idle ]] || hold Right
    choose 1 match
    [[ "${2:-}" == idle ]] || hold Up
    wait_until 10 inhibited "$1" || fail "no Inhibit at play start (calls: $(calls))"
    COOKIE="$(last_cookie)"
    calls | grep -qxF "$(printf 'Inhibit\t%s\thoplark\tplaying a match' "$COOKIE")" ||
        fail "Inhibit without the game's name and reason: $(calls)"
}

start_game
# The menus hold nothing: a few moves of the highlight, then still no call.
menu_to 3 || fail "Down did not move the highlight"
menu_to 1 Up || fail "Up did not move the highlight back"
[[ -z "$(calls)" ]] || fail "calls while in the menus: $(calls)"

# Escape, then death (the idle player is hit by the first enemy): each releases its own
# cookie by the time the game-over screen shows, which holds nothing new.
for way in escape death; do
    if [[ "$way" == escape ]]; then
        play_until_inhibited 1
        let_go_keys
        press Escape 0.2
    else
        play_until_inhibited 2 idle
    fi
    wait_until 10 game_over_shown || fail "$way: no game-over screen"
    wait_until 5 released "$COOKIE" || fail "$way: cookie $COOKIE not released (calls: $(calls))"
    game_over_to_menu
done
exit_game
[[ "$(calls | wc -l)" == 4 ]] || fail "other calls than one Inhibit and UnInhibit a match: $(calls)"
[[ -s "$WORK/stderr" ]] && fail "the game wrote to stderr"

# A stop signal during a match: released first, then the game dies of the signal.
start_game
play_until_inhibited 3
kill -s TERM "$GAME_PID"
wait_exit 5
[[ "$EXIT_STATUS" == 143 ]] || fail "SIGTERM in a match: exit status $EXIT_STATUS, expected 143"
wait_until 5 released "$COOKIE" || fail "SIGTERM: cookie $COOKIE not released (calls: $(calls))"

# A pause gives the hold back and the match going on takes it again; Escape in a pause
# ends the match with nothing held, and holds nothing again.
start_game
play_until_inhibited 4
press p 0.06
wait_until 5 released "$COOKIE" || fail "pause: cookie $COOKIE not released (calls: $(calls))"
press p 0.06
wait_until 5 inhibited 5 || fail "no Inhibit when the paused match went on (calls: $(calls))"
COOKIE="$(last_cookie)"
press p 0.06
wait_until 5 released "$COOKIE" || fail "pause: cookie $COOKIE not released (calls: $(calls))"
let_go_keys
press Escape 0.2
wait_until 10 eval '! screen_is paused && game_over_shown' || fail "pause: no game-over screen after Escape"
game_over_to_menu
exit_game
inhibited 5 || fail "pause: the match's end held the idle again (calls: $(calls))"

# The window closed during a match (its close button, under a window manager): released,
# and the game ends as Exit ends it.
openbox_start
start_game
play_until_inhibited 6
wmctrl -i -c "$WID"
wait_exit 10
# The focused window took the held keys through the X server, which keeps them down (and
# repeating) until they are let go.
xdotool keyup Right keyup Up
[[ "$EXIT_STATUS" == 0 ]] || fail "closed in a match: exit status $EXIT_STATUS, expected 0"
wait_until 5 released "$COOKIE" || fail "closed: cookie $COOKIE not released (calls: $(calls))"
desktops_stop

# The display lost during a match (its X server stops): released, and the game's one line.
test_display="$DISPLAY"
xvfb_start 640x480 || fail "a second Xvfb did not start"
export DISPLAY="$XVFB_DISPLAY"
start_game
play_until_inhibited 7
xvfb_stop
wait_exit 10
export DISPLAY="$test_display"
[[ "$EXIT_STATUS" == 1 ]] || fail "display lost: exit status $EXIT_STATUS, expected 1"
grep -q '^hoplark: lost the connection to the display' "$WORK/stderr" ||
    fail "display lost: the game's line is missing"
wait_until 5 released "$COOKIE" || fail "display lost: cookie $COOKIE not released (calls: $(calls))"

# --- The X server's screen saver instead ------------------------------------------------------
# saver_held_off: the screen saver is off although the last input (or reset) was a second
# longer ago than its two-second timeout: something suspends it. The game asks for that at
# play start, before the reset, so a busy machine has those seconds and more. (xdotool's
# keys, sent to the window, are no input to the server's idle time.)
saver_held_off() {
    local state idle
    read -r state idle < <("${HOPLARK_SAVER:?}") && [[ "$state" == off ]] && ((idle >= 3000))
}
saver_on() { [[ "$("${HOPLARK_SAVER:?}" | cut -d' ' -f1)" == on ]]; }

# A service that refuses, no bus, a bus without the service, and a bus that stops
# answering once the game has started (its daemon stopped: the game's connection is taken,
# its greeting never answered), where the X server's screen saver must be suspended
# without waiting for the bus (within 0.75 s of play start). The bus goes on again before
# each new start of the game: SDL, which reads the pads, greets the bus at start-up with
# no limit.
for c in "${keycodes[@]}"; do xset -r "$c"; done
saver_stop
saver_start "$WORK/refusals" --error
for case in "a refusing service:$BUS_ADDRESS" "no bus:unix:path=/nonexistent" \
    "a bus without the service:$BUS_ADDRESS" "a frozen bus:$BUS_ADDRESS"; do
    what="${case%%:*}"
    export DBUS_SESSION_BUS_ADDRESS="${case#*:}"
    [[ "$what" == "no bus" ]] && saver_stop
    for attempt in 1 2 3 4; do
        start_game
        [[ "$what" == "a frozen bus" ]] && bus_freeze
        hold Right
        choose 1 match
        hold Up
        xset s 2 0 s reset
        wait_until 14 saver_held_off && break
        state="$("$HOPLARK_SAVER")"
        # A player who died before the timeout ended play, and the suspension with it: that
        # match shows nothing, and one more is played (up to 4; each dies that soon about
        # 1 time in 10). The screen saver is switched off first, so that the window's
        # picture can be seen.
        xset s off s reset
        let_go_keys
        ((attempt < 4)) && game_over_shown ||
            fail "$what: the X screen saver came on during play (state, idle ms: $state)"
        echo "$what: the player died before the screen saver's timeout; one more match"
        game_over_to_menu
        exit_game
        bus_thaw
    done
    let_go_keys
    press Escape 0.2
    wait_until 10 saver_on || fail "$what: the X screen saver stayed off after the match"
    # Off again for the pictures of the game-over screen and the menu.
    xset s off s reset
    wait_until 10 game_over_shown || fail "$what: no game-over screen after Escape"
    game_over_to_menu
    exit_game
    bus_thaw
    [[ -s "$WORK/stderr" ]] && fail "$what: the game wrote to stderr"
    xset s default
done
grep -q '^Refused' "$WORK/refusals" || fail "the refusing service was never asked"
! grep -Eq '^(Inhibit|UnInhibit|Unknown)' "$WORK/refusals" ||
    fail "the refusing service: $(cat "$WORK/refusals")"
echo "ok"
