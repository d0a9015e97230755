#!/bin/bash
# Gamepads act only for the game's window while it has the keyboard focus. A scripted pad
# (HOPLARK_PAD_SCRIPT) presses Down in the main menu while another X client's window has
# the focus (xdotool windowfocus): the highlight stays. It then holds Down while the focus
# comes back to the game: the held button does nothing until it is let go and pressed
# again, which moves the highlight once.
source "${HOPLARK_E2E_LIB:?}" || exit 1

xlogo -geometry 100x100+800+600 >/dev/null 2>&1 &
logo_pid=$!
trap 'kill "$logo_pid" 2>/dev/null || true; cleanup' EXIT
logo=""
wait_for_logo() { logo="$(xdotool search --name '^xlogo$' 2>/dev/null | head -n1)"; [[ -n "$logo" ]]; }
wait_until 10 wait_for_logo || fail "the other window (xlogo) did not appear"

# The script, its times counted from the game's start, the first press at LEAD + 1 s.
script() {
    awk -v l="$1" '{ if ($1 != 0) $1 = $1 + l; print }' <<EOF
0 attach 0
1.0 down 0 dpdown
1.15 up 0 dpdown
1.6 down 0 dpdown
4.0 up 0 dpdown
4.6 down 0 dpdown
4.75 up 0 dpdown
EOF
}
# since_start: seconds since the game was started.
since_start() { awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
# until_time T: waits until T seconds since the game's start.
until_time() { local s; s="$(awk -v t="$1" -v n="$(since_start)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')"; sleep "$s"; }
later_than() { awk -v n="$(since_start)" -v t="$1" 'BEGIN { exit !(n > t) }'; }

# A busy machine can open the menu, or let the test act, later than the script needs:
# then the game is started again with more time before the pad's presses.
lead=3
for attempt in 1 2 3 4 5; do
    ((attempt < 5)) || fail "the test could never keep up with the pad script"
    script "$lead" >"$WORK/pads"
    started=$EPOCHREALTIME
    HOPLARK_PAD_SCRIPT="$WORK/pads" start_game
    xdotool windowfocus --sync "$logo" 2>/dev/null
    if later_than "$((lead))"; then
        echo "the menu came after $(since_start) s; again with more time"
    else
        [[ "$(highlighted_row)" == 1 ]] || fail "the main menu did not start on 1 Player"
        until_time "$((lead + 2)).2"
        [[ "$(highlighted_row)" == 1 ]] ||
            fail "a pad's press moved the highlight while another window had the focus"
        xdotool windowfocus --sync "$WID" 2>/dev/null
        if later_than "$((lead + 3)).5"; then
            echo "the focus came back at $(since_start) s; again with more time"
        else
            until_time "$((lead + 3)).8"
            [[ "$(highlighted_row)" == 1 ]] ||
                fail "a button held while the focus came back acted before it was pressed again"
            break
        fi
    fi
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    lead=$((lead * 2))
done
wait_until 10 row_is 2 || fail "the pad's fresh press after the focus came back did not move the highlight once"
later_than "$((lead + 6))" || sleep 1
row_is 2 || fail "the pad's press after the focus came back moved the highlight more than once"
echo "ok"
