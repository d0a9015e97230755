#!/bin/bash
# Gamepads in the real game, played by scripted SDL virtual pads (HOPLARK_PAD_SCRIPT):
#  - bad scripts (a bad line, a directory, a device, a FIFO with no writer, a file over the
#    size limit, control bytes in a line, a byte order mark before a bad line): one line
#    naming the file and what is wrong, the bytes a terminal would act on escaped;
#    status 2, at once;
#  - one pad alone chooses "2 Players" in the main menu and a two-player match starts;
#  - pad 1 unplugged while pad 2 holds right: player 2's character walks on;
#  - a 60 ms tap of a face button on the game-over screen brings the main menu back, not a
#    new match.
source "${HOPLARK_E2E_LIB:?}" || exit 1

# Bad scripts: each one line naming the file and what is wrong, status 2, and at once
# (a script that never ends, or a FIFO nobody writes to, must not hold the game up).
mkfifo "$WORK/fifo"
head -c 1048577 /dev/zero | tr '\0' '#' >"$WORK/big.pads"
printf '# one pad\n0.5 attach 0\n1 down 0 jump\n' >"$WORK/bad.pads"
printf '0.5 attach 0\n1 down 0 a\0b\n' >"$WORK/nul.pads"
printf '0.5 attach 0\n1 down 0 \033]0;owned\a\n' >"$WORK/esc.pads"
printf '\xef\xbb\xbf0.5 attach 0\n1 down 0 jump\n' >"$WORK/bom.pads"
bad_scripts=(
    "$WORK/bad.pads|line 3: unknown button \"jump\""
    "$WORK|the pad script is not a regular file (a directory)"
    "/dev/zero|the pad script is not a regular file (a character device)"
    "$WORK/fifo|the pad script is not a regular file (a FIFO)"
    "$WORK/big.pads|the pad script is larger than 1048576 bytes"
    "$WORK/nul.pads|line 2: a control character (\\x00) in \"1 down 0 a\\x00b\""
    "$WORK/esc.pads|line 2: a control character (\\x1b) in \"1 down 0 \\x1b]0;owned\\x07\""
    "$WORK/bom.pads|line 2: unknown button \"jump\""
)
for case in "${bad_scripts[@]}"; do
    file="${case%%|*}"
    status=0
    HOPLARK_PAD_SCRIPT="$file" timeout 10 "$BIN" >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
    ((status != 124)) || fail "the pad script $file held the game up for 10 s"
    [[ "$status" == 2 ]] || fail "the pad script $file gave status $status, not 2"
    [[ "$(cat "$WORK/stderr")" == "hoplark: $file: ${case#*|}" ]] ||
        fail "the pad script $file: the game said: $(cat -v "$WORK/stderr")"
    [[ ! -s "$WORK/stdout" ]] || fail "a bad pad script printed on stdout: $(cat "$WORK/stdout")"
done
rm -f "$WORK/stderr"

# orange_box FILE: the box ("WxH+X+Y") around player 2's character, the only thing drawn in
# its orange outside the coin icon of the score line and the game-over screen's "Back";
# empty when it is not on the picture.
orange_box() {
    /usr/bin/convert "$1" -fill black +opaque '#F79629' -fill white -opaque '#F79629' \
        -fill black -draw 'rectangle 0,0 47,100' -draw 'rectangle 190,370 280,415' \
        -format '%@' info: 2>/dev/null | grep -v '^0x0' || true
}

# score_line_shown: the last picture game_over_shown took has the score line's coin icon
# (the menus have none).
score_line_shown() {
    (($(/usr/bin/convert "$WORK/still2.png" -crop 48x100+0+0 +repage -fill black \
        +opaque '#F79629' -fill white -opaque '#F79629' -format '%[fx:int(mean*w*h)]' info:) > 20))
}
game_over_here() { game_over_shown && score_line_shown; }

# menu_drawn as in lib.sh, also noting in MENU_AT when the picture that showed it was taken.
menu_drawn() {
    local t=$EPOCHREALTIME
    shot "$WORK/first.png" 2>/dev/null &&
        [[ "$(pixel "$WORK/first.png" 620 20)" == "$(rgb565 128 192 192)" ]] && MENU_AT=$t
}

# The script, with its first event at LEAD seconds: pad 0 alone moves the highlight to
# "2 Players" and chooses it (presses of 0.15 s: the menus act once on a press shorter than
# their 0.2 s rest); pad 1 walks right, pad 0 is unplugged as it starts, pad 1 pulls a
# trigger and presses both shoulders, which end nothing, lets go and presses back, which
# ends the match; 8 s later, on the game-over screen, pad 1 taps its face button for 60 ms.
# The match lasts under a second, before the enemies come; the game-over screen stays long
# enough for a busy machine's screenshots.
script() {
    local l="$1"
    awk -v l="$l" '{ $1 = $1 + l; print }' <<EOF
0 attach 0
0 attach 1
0.5 down 0 dpdown
0.65 up 0 dpdown
1.0 down 0 a
1.15 up 0 a
1.2 down 1 dpright
1.25 detach 0
1.3 axis 1 lefttrigger 32767
1.3 down 1 leftshoulder
1.3 down 1 rightshoulder
1.7 up 1 dpright
1.8 down 1 back
1.95 up 1 back
9.7 down 1 a
9.76 up 1 a
EOF
}

# The script's times count from the game's start; when the main menu came later than its
# first event, the game is started again with more time before it. A busy machine can also
# hold the game up long enough to take a press in the wrong place (then no game-over screen
# comes): that starts it again too, five starts in all.
lead=3
for attempt in 1 2 3 4 5 6; do
    ((attempt < 6)) || fail "no game-over screen: back on pad 1 did not end a match"
    script "$lead" >"$WORK/pads"
    started=$EPOCHREALTIME
    HOPLARK_PAD_SCRIPT="$WORK/pads" start_game
    late=$(awk -v a="$started" -v b="$MENU_AT" -v l="$lead" 'BEGIN { print (b - a > l - 0.5) }')
    if [[ "$late" == 1 ]]; then
        echo "the main menu came after $lead s; again with more time before the pads"
        lead=$((lead * 2))
    elif wait_until 8 game_over_here; then
        break
    else
        echo "no game-over screen: again"
    fi
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
done
cp "$WORK/still2.png" "$WORK/over.png"

# Player 2 starts with its left edge at x 352 (its orange 5 to 15 pixels further in) and
# walked right at 200 pixels a second for 0.5 s, all but 0.05 s of it after pad 0 was
# unplugged: had it stopped then, its orange would start at 377 at most.
to="$(orange_box "$WORK/over.png" | cut -d+ -f2)"
[[ -n "$to" ]] || fail "player 2 is not on the game-over picture: pad 0 did not start a two-player match"
((to >= 420)) || fail "player 2's orange starts at x $to: it stopped early (when pad 0 was" \
    "unplugged, or a trigger or shoulder ended the match)"

wait_until 10 on_main_menu ||
    fail "a tap of a on the game-over screen did not bring back the main menu (a new match?)"
exit_game
echo "ok"
