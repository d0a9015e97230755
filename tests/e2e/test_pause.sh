#!/bin/bash
# The pause in the real game:
#  - P pauses a running match: the pause's words show over it and the picture stands still;
#    P lets it go on, and it moves again;
#  - another window taking the keyboard focus pauses it; the focus coming back does not let
#    it go on, P does;
#  - the tune stops while the match is paused (the sound, captured to a file, is silent)
#    and plays again when it goes on;
#  - Escape ends a paused match: the game-over screen over the match's last frame, without
#    the pause's words;
#  - a pad's Start pauses a match and lets it go on (a scripted pad, HOPLARK_PAD_SCRIPT).
source "${HOPLARK_E2E_LIB:?}" || exit 1

# Another window to take the focus. The X server starts afresh whenever its last client
# leaves (the game of the test before), and refuses connections for that moment: an xlogo
# that could not connect is started again, as start_game does with the game.
logo_pid="" logo=""
trap 'kill "$logo_pid" 2>/dev/null || true; cleanup' EXIT
find_logo() { logo="$(xdotool search --pid "$logo_pid" --name '^xlogo$' 2>/dev/null | head -n1)"; [[ -n "$logo" ]]; }
for _ in 1 2 3 4 5; do
    xlogo -geometry 100x100+800+600 >/dev/null 2>&1 &
    logo_pid=$!
    wait_until 10 find_logo && break
    kill "$logo_pid" 2>/dev/null || true
    sleep 0.2
done
[[ -n "$logo" ]] || fail "the other window (xlogo) did not appear"

paused() { screen_is paused; }
# still SECONDS: the picture is the same SECONDS apart.
still() {
    shot "$WORK/still-a.png" && sleep "$1" && shot "$WORK/still-b.png" &&
        same_picture "$WORK/still-a.png" "$WORK/still-b.png"
}
# moving: the match is seen to move, without the pause's words.
moving() {
    shot "$WORK/move-a.png" && sleep 0.2 && shot "$WORK/move-b.png" &&
        ! same_picture "$WORK/move-a.png" "$WORK/move-b.png" && ! screen_is paused
}
# over: the game-over screen, the match's last frame without the pause's words.
over() { game_over_shown; }
# quiet FROM TO: the capture is silent (all samples within 64 of 0) from byte FROM to TO.
quiet() {
    /usr/bin/python3 - "$WORK/capture.raw" "$1" "$2" <<'PY'
import array, sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]))
    data = f.read(int(sys.argv[3]) - int(sys.argv[2]))
a = array.array("h"); a.frombytes(data[: len(data) // 2 * 2])
sys.exit(0 if a and max(abs(x) for x in a) < 64 else 1)
PY
}
size() { stat -c %s "$WORK/capture.raw"; }
# sound_after FROM: the capture has sound (a sample beyond 1000) after byte FROM.
sound_after() { ! quiet "$1" "$(size)"; }

# --- a pad's Start -------------------------------------------------------------------------
# The pad chooses 1 Player at LEAD s, presses Start 0.5 s later (paused), and again 6 s
# after that (the match goes on); a menu later than LEAD starts the game again with more
# time.
lead=3
for attempt in 1 2 3 4; do
    ((attempt < 4)) || fail "the test could never keep up with the pad script"
    awk -v l="$lead" '{ if ($1 != 0) $1 = $1 + l; print }' >"$WORK/pads" <<EOF
0 attach 0
0.01 down 0 a
0.16 up 0 a
0.5 down 0 start
0.65 up 0 start
6.5 down 0 start
6.65 up 0 start
EOF
    started=$EPOCHREALTIME
    HOPLARK_PAD_SCRIPT="$WORK/pads" start_game
    late=$(awk -v a="$started" -v b="$EPOCHREALTIME" -v l="$lead" 'BEGIN { print (b - a > l - 0.5) }')
    if [[ "$late" == 0 ]]; then
        wait_until $((lead + 5)) paused || fail "the pad's Start did not pause the match"
        still 1 || fail "the match paused by the pad moved"
        wait_until 15 moving || fail "the pad's Start did not let the match go on"
        kill -9 "$GAME_PID"
        wait "$GAME_PID" 2>/dev/null || true
        break
    fi
    echo "the main menu came after $lead s; again with more time before the pad"
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    lead=$((lead * 2))
done
# --- by key, by focus, the tune, Escape ----------------------------------------------------
capture_audio "$WORK/capture.raw"
start_game
# Walking right and jumping keep player 1 alive for a while (the first enemy walks in
# beside a player who stands); Up is held once the menu is left (it moves the highlight).
xdotool keydown --window "$WID" Right
choose 1 match
xdotool keydown --window "$WID" Up
press p 0.06
wait_until 10 paused || fail "P did not pause the match"
still 1.5 || fail "the paused match moved"
from="$(size)"
sleep 1
quiet "$from" "$(size)" || fail "sound was played while the match was paused"
press p 0.06
wait_until 10 moving || fail "P did not let the paused match go on"
wait_until 10 sound_after "$from" || fail "the tune did not play again after the pause"

# Another window takes the focus: paused. The focus back: still paused, until P.
xdotool windowfocus --sync "$logo" 2>/dev/null
wait_until 10 paused || fail "losing the focus did not pause the match"
xdotool windowfocus --sync "$WID" 2>/dev/null
still 1.5 && paused || fail "the focus coming back let the match go on"
press p 0.06
wait_until 10 moving || fail "P did not let the match paused by the focus go on"

press p 0.06
wait_until 10 paused || fail "P did not pause the match again"
xdotool keyup --window "$WID" Up keyup --window "$WID" Right
press Escape 0.2
wait_until 10 over || fail "Escape did not end the paused match"
game_over_to_menu
exit_game
unset ALSA_CONFIG_PATH

echo "ok"
