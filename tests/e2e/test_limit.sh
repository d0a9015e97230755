#!/bin/bash
# The frame limit: by default the main menu draws at the display's refresh rate (60 here:
# Xvfb's modes tell none), and with --max-fps 60 likewise; either way it rests between its
# passes, and a second of it costs the game well under a quarter of a core, while the menu
# still answers the keys. With --max-fps 0 the menu loop runs flat out. At --max-fps 10 a
# pass of the menus, of the game-over screen or of play takes a tenth of a second, and a
# 40 ms tap still counts, once: 12 taps of Down move the highlight 12 times, one row each;
# Escape tapped as a match begins ends it; Enter tapped on the game-over screen leaves it.
# Processor time is the game's utime + stime from /proc over a measured stretch of wall
# time. The flat-out side is robust on a busy machine: it is waited for, stretch after
# stretch, until one shows the game using far more than it did with a limit.
source "${HOPLARK_E2E_LIB:?}" || exit 1
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND failed" >&2' ERR

CLK_TCK="$(getconf CLK_TCK)"

# cpu_ticks: the game's user + system time so far, in clock ticks (fields 14 and 15 of
# /proc/PID/stat; the name in parentheses before them may hold spaces).
cpu_ticks() {
    local stat fields
    stat="$(<"/proc/$GAME_PID/stat")"
    read -ra fields <<<"${stat##*) }"
    echo $((fields[11] + fields[12]))
}

# cpu_share SECONDS: sets SHARE to the game's processor time over about SECONDS of wall
# time, in per cent of one core.
cpu_share() {
    local c0 c1 t0 t1
    t0="${EPOCHREALTIME/./}"
    c0="$(cpu_ticks)"
    sleep "$1"
    c1="$(cpu_ticks)"
    t1="${EPOCHREALTIME/./}"
    SHARE=$(((c1 - c0) * 100000000 / CLK_TCK / (t1 - t0)))
}

stop_game() {
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
}

# --- limited: by default, and at --max-fps 60 ---------------------------------------------
limited=0
for args in "" "--max-fps 60"; do
    # shellcheck disable=SC2086 # no arguments, or an option and its value
    start_game "$BIN" $args
    cpu_share 2
    echo "main menu at ${args:-the default limit}: $SHARE % of a core"
    ((SHARE < 25)) || fail "a second of the main menu at ${args:-the default limit} cost $SHARE % of a core"
    ((SHARE > limited)) && limited="$SHARE"
    # Resting, the menu still runs: Down moves the highlight.
    menu_to 2 || fail "Down did not move the highlight at ${args:-the default limit}"
    stop_game
done

# --- taps at --max-fps 10 ---------------------------------------------------------------
start_game "$BIN" --max-fps 10
row=1
for tap in $(seq 12); do
    row=$((row % 6 + 1))
    press Down 0.04
    wait_until 10 row_is "$row" ||
        fail "at --max-fps 10, tap $tap of 12 of Down did not move the highlight to row $row" \
            "(it shows row $(highlighted_row))"
done
sleep 0.5 # a late second move would show by now
row_is 1 || fail "at --max-fps 10, 12 taps of Down moved the highlight more than 12 rows"

# orange_box FILE: the box ("WxH+X+Y") around player 2's character, the only thing drawn in
# its orange outside the coin icon of the score line and the game-over screen's "Back".
orange_box() {
    /usr/bin/convert "$1" -fill black +opaque '#F79629' -fill white -opaque '#F79629' \
        -fill black -draw 'rectangle 0,0 47,100' -draw 'rectangle 190,370 280,415' \
        -format '%@' info: 2>/dev/null | grep -v '^0x0' || true
}
# Escape, tapped right after Enter chooses "2 Players", ends the match before the
# characters have dropped in from the top (they come into the picture about 0.1 s in and
# land at y 385 about 0.8 s in; the first enemy ends a match left alone about 1.7 s in,
# with both standing): it counts on the first pass of play, whether it came during the
# menu's last pass or after. Read once a pass at 10 passes a second, a 40 ms tap would be
# missed about half the time. Enter, tapped once on the game-over screen, leaves it.
for match in 1 2 3 4 5 6; do
    menu_to 2 || fail "the highlight did not reach 2 Players"
    press Return 0.04
    press Escape 0.04
    wait_until 10 game_over_shown || fail "no game-over screen after match $match"
    box="$(orange_box "$WORK/still2.png")"
    y="${box##*+}" # none: still above the picture
    ((${y:--1} < 300)) || fail "at --max-fps 10, a tap of Escape did not end match $match" \
        "(player 2 stood at y $y when it ended)"
    press Return 0.04
    wait_until 10 on_main_menu ||
        fail "at --max-fps 10, a tap of Enter on game-over screen $match did not bring the menu back"
done
stop_game

# --- flat out ---------------------------------------------------------------------------
start_game "$BIN" --max-fps 0
want=$((limited * 4 > 20 ? limited * 4 : 20))
flat_out() {
    cpu_share 1
    echo "main menu flat out: $SHARE % of a core"
    ((SHARE >= want))
}
wait_until 30 flat_out || fail "at --max-fps 0 the main menu never took $want % of a core"
stop_game
