#!/bin/bash
# Player 2's keys by their place on the keyboard, on a private X server whose layout the
# test switches with setxkbmap (started with -noreset, so that the layout is not forgotten
# when the last client leaves):
#  - US layout: A walks player 2 left and W jumps, as always;
#  - switched to French AZERTY while the game runs: the key in the US "A" place (it types
#    q there) walks left and the one in the US "W" place (z) jumps; the keys typing a and w
#    do neither;
#  - the game started on AZERTY: the same, and the D place walks right.
# Each check is a two-player match with the keys held from its start; the match ends by
# itself within about two seconds (an enemy comes), and the game-over picture shows where
# player 2 ended; pictures taken during the match show whether it jumped.
source "${HOPLARK_E2E_LIB:?}" || exit 1
source "$(dirname "$HOPLARK_E2E_LIB")/../../scripts/xvfb.sh"
trap 'cleanup; xvfb_stop' EXIT
xvfb_start 1024x768 -noreset || fail "no private X server"
export DISPLAY="$XVFB_DISPLAY"
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove 100 100

# layout NAME: switches the server's layout and waits until it reads back (just after the
# server starts, setxkbmap can fail and is made again).
layout() {
    local _
    for _ in $(seq 50); do
        setxkbmap -layout "$1" 2>/dev/null && setxkbmap -query | grep -q "^layout: *$1\$" &&
            return 0
        sleep 0.1
    done
    fail "the layout did not switch to $1"
}

# orange_box FILE: the box ("WxH+X+Y") around player 2's character, the only thing drawn in
# its orange outside the coin icon of the score line; empty when it is not on the picture.
orange_box() {
    /usr/bin/convert "$1" -fill black +opaque '#F79629' -fill white -opaque '#F79629' \
        -fill black -draw 'rectangle 0,0 47,100' -draw 'rectangle 190,370 280,415' \
        -format '%@' info: 2>/dev/null | grep -v '^0x0' || true
}

# match_holding KEY...: from the main menu, a two-player match with the keys (keysyms of
# the layout in force) held from its start until it ends. Pictures are taken one after the
# other until two in a row are the same (the game-over screen stands still; a match never
# does). Sets X to the left edge of player 2's orange on the last picture, and JUMPED to 1
# when player 2 rose on the way (its top edge went up by 10 pixels or more from its
# lowest so far), else 0. Back to the main menu afterwards.
match_holding() {
    local k box y low=-1000 n=0 now prev=""
    choose 2 match
    for k in "$@"; do xdotool keydown --window "$WID" "$k" 2>/dev/null; done
    JUMPED=0
    while :; do
        ((++n < 300)) || fail "the match held with $* did not end"
        now="$WORK/match$((n % 2)).png"
        shot "$now"
        [[ -n "$prev" ]] && same_picture "$prev" "$now" && break
        prev="$now"
        box="$(orange_box "$now")"
        [[ -n "$box" ]] || continue
        y="${box##*+}"
        ((y <= low - 10)) && JUMPED=1
        ((y > low)) && low="$y"
    done
    for k in "$@"; do xdotool keyup --window "$WID" "$k" 2>/dev/null; done
    box="$(orange_box "$now")"
    [[ -n "$box" ]] || fail "player 2 is not on the game-over picture"
    X="$(cut -d+ -f2 <<<"$box")"
    echo "held $*: player 2 ended at x $X, jumped: $JUMPED"
    game_over_to_menu
}

# Player 2 starts with its orange at x 357 to 367; walking, it moves 200 pixels a second.
walked_left() { ((X < 340)); }
walked_right() { ((X > 385)); }
stood() { ((X >= 340 && X <= 385)); }

layout us
start_game
match_holding a w
walked_left && ((JUMPED)) || fail "on the US layout, A and W did not walk player 2 left and jump"

layout fr
match_holding q z
walked_left && ((JUMPED)) ||
    fail "switched to AZERTY, the keys in the US A and W places (q, z) did not walk left and jump"
match_holding a w
stood && ((!JUMPED)) ||
    fail "switched to AZERTY, the keys typing a and w moved player 2"
exit_game

start_game
match_holding q z
walked_left && ((JUMPED)) ||
    fail "started on AZERTY, the keys in the US A and W places (q, z) did not walk left and jump"
match_holding a w
stood && ((!JUMPED)) || fail "started on AZERTY, the keys typing a and w moved player 2"
match_holding d
walked_right || fail "started on AZERTY, the key in the US D place did not walk right"
exit_game
echo "ok"
