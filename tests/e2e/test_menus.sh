#!/bin/bash
# The menus in the real game: Help and Credits open and Back returns; Escape backs out of
# help, credits and options, and does nothing on the main menu; the options screen
# switches to full screen and back and the picture stays whole; a switch that fails
# (another client holds the keyboard) leaves the game in its window with "Windowed"
# still shown; 1 Player, Escape, the game-over screen, Enter, and the menu again.
source "${HOPLARK_E2E_LIB:?}" || exit 1

# root FILE: a screenshot of the whole X screen.
root() { xwd -root -silent | /usr/bin/convert xwd:- "$1"; }
# same A B [geometry]: the two pictures are identical (in the given area).
same() {
    local g="${3:-640x480+0+0}"
    [[ "$(/usr/bin/convert "$1" "$2" -crop "$g" +repage -compose difference -composite \
        -format '%[fx:maxima]' info: 2>/dev/null | tail -n1)" == 0 ]]
}
crop() { /usr/bin/convert "$1" -crop "$2" +repage "$3"; }

# root_is FILE [geometry]: the whole screen now shows FILE (in the given area).
root_is() { root "$WORK/root-now.png" && same "$1" "$WORK/root-now.png" "${2:-640x480+0+0}"; }
# switch_mode CHECK...: Enter on the display-mode item until CHECK succeeds (8 s after
# each press); a press is made again only when the window still shows what it showed
# before it (the press was lost, or the switch failed and left the old mode in force).
switch_mode() {
    local _
    for _ in 1 2 3; do
        shot "$WORK/switch-before.png"
        press Return 0.06
        wait_until 8 "$@" && return 0
        showing "$WORK/switch-before.png" || return 1
    done
    return 1
}
# game_window: the game's window now (a display mode switch makes a new one).
game_window() { xdotool search --pid "$GAME_PID" --name '^Hoplark$' 2>/dev/null | head -n1; }

start_game
root "$WORK/main.png"

# Help (item 4) and back.
choose 4 help
root "$WORK/help.png"
same "$WORK/main.png" "$WORK/help.png" && fail "Help did not open"
choose 6 main
wait_until 5 root_is "$WORK/main.png" || fail "Back from Help did not return to the main screen"

# Credits (item 5) and back.
choose 5 credits
root "$WORK/credits.png"
same "$WORK/main.png" "$WORK/credits.png" && fail "Credits did not open"
same "$WORK/help.png" "$WORK/credits.png" && fail "Credits shows the help screen"
choose 6 main
wait_until 5 root_is "$WORK/main.png" || fail "Back from Credits did not return to the main screen"

# Escape on the help, credits and options screens does what Back does: the main menu with
# "1 Player" highlighted. (Escape is made again only while the screen still shows.)
main_on() { screen_is main && row_is "$1"; }
escape_back() {
    local _
    for _ in 1 2 3; do
        press Escape 0.06
        wait_until 5 main_on 1 && return 0
        screen_is "$1" || break
    done
    fail "Escape on the $1 screen did not bring the main menu with 1 Player highlighted"
}
for from in "4 help" "5 credits" "3 options"; do
    read -r row name <<<"$from"
    choose "$row" "$name"
    escape_back "$name"
done
# On the main menu Escape does nothing: Down after it moves the highlight on from where it
# was (row 3 to row 4, where an Escape taken as Back would have left row 2).
menu_to 3 || fail "the highlight did not reach row 3"
press Escape 0.06
press Down 0.06
wait_until 5 main_on 4 || fail "Escape on the main menu did something: row $(highlighted_row)"
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape on the main menu ended the game"

# Options (item 3): opens with item 9 highlighted; Up to item 8, "Windowed".
choose 3 options
menu_to 3 Up || fail "Up did not highlight Windowed"
root "$WORK/options.png"

# Full screen: the 640 x 480 picture is centred on the 1024 x 768 server, in a black
# border; above the items it is the windowed picture.
full_screen_shown() {
    root "$WORK/full.png" && [[ "$(pixel "$WORK/full.png" 5 5)" == "0 0 0" ]] &&
        crop "$WORK/full.png" 640x480+192+144 "$WORK/full-picture.png" &&
        same "$WORK/options.png" "$WORK/full-picture.png" "640x200+0+0"
}
switch_mode full_screen_shown ||
    fail "no full-screen picture (centred, black border, as the window above the items)"
same "$WORK/options.png" "$WORK/full-picture.png" && fail "the item still says Windowed in full screen"

# And back to a window.
WID="$(game_window)"
windowed_again() {
    WID="$(game_window)"
    [[ -n "$WID" ]] && root_is "$WORK/options.png"
}
switch_mode windowed_again || fail "switching back did not restore the windowed picture"

# A switch that fails: the game stays in its window and the item still says Windowed.
# Allegro keeps the window's id through mode switches, so the end of the attempt shows
# as the next key taking effect: the highlight moved to Back while the grab is held.
"${HOPLARK_GRABKBD:?}" >"$WORK/grab.out" &
grab_pid=$!
# A grab left behind would make every later full-screen switch on this display fail.
trap 'kill "$grab_pid" 2>/dev/null || true; cleanup' EXIT
wait_until 5 grep -q grabbed "$WORK/grab.out" || fail "could not take the keyboard grab"
press Return
menu_to 6 Up || fail "the menu did not answer after a failed switch"
kill "$grab_pid"; wait "$grab_pid" 2>/dev/null || true
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after a failed switch"
WID="$(game_window)"
menu_to 3 Down || fail "the menu did not answer after a failed switch"
wait_until 5 root_is "$WORK/options.png" || fail "after a failed switch the window or its text is wrong"

# Back, then 1 Player, Escape, game over, Enter, main menu.
choose 6 main
wait_until 5 on_main_menu || fail "Back did not return to the main menu"
choose 1 match
leave_match

exit_game
echo "ok"
