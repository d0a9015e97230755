#!/bin/bash
# On a Wayland desktop (weston, the game running through its Xwayland): the window opens
# scaled to the compositor's output, keys typed into the compositor reach it, full screen
# covers the output (the compositor's panel behind it), and the close button of the
# frame weston draws around the window ends the game with status 0. weston runs with its
# X11 backend in this test's own X server, which stands for the player's screen: keys and
# clicks go to that server, and weston passes them on.
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/desktops.sh"
source "$here/../../scripts/xvfb.sh"
trap 'cleanup; desktops_stop; xvfb_stop' EXIT
xvfb_start 1600x1200 || fail "Xvfb did not start"
SCREEN="$XVFB_DISPLAY"
export DISPLAY="$SCREEN"
# One output of 1400 x 1100: the window's scale is min(1400 / 640, (1100 - 100) / 480) = 2,
# and full screen's min(1400 / 640, 1100 / 480) = 2 with the picture at (60, 70).
weston_start 1400x1100
export DISPLAY="$XWAYLAND_DISPLAY" # the game, and the looks at its window

# The window's picture sampled down to the game's 640 x 480, for lib.sh's looks at it
# (the highlighted menu row, the menu's sky).
shot() { xwd -id "$WID" -silent | /usr/bin/convert xwd:- -sample 640x480! "$1"; }
full_shot() { xwd -id "$WID" -silent | /usr/bin/convert xwd:- "$1"; }

# Input as a player gives it: through the screen weston shows its output on.
press() { screen_press "$@"; }
# screen_shot FILE: the compositor's output as the player sees it.
screen_shot() {
    DISPLAY="$SCREEN" xwd -root -silent | /usr/bin/convert xwd:- -crop 1400x1100+0+0 +repage "$1"
}
place() { window_box "$WID"; }

# --- the window, scaled, keys and the close button --------------------------------------------
start_game
read -r x y w h < <(place) || fail "the game's window went away"
[[ "$w x $h" == "1280 x 960" ]] || fail "the window is $w x $h, not 1280 x 960"
full_shot "$WORK/window.png"
blocks "$WORK/window.png" || fail "the window's picture is not in 2 x 2 blocks"

# A click into the window gives it the keyboard.
screen_click $((x + 100)) $((y + 100))
menu_to 2 ||
    fail "Down typed into the compositor did not reach the game"

# The frame's close button sits at the right end of its title bar, just above the window.
# Xwayland learns where weston put the window a moment after it shows, so the place is
# read again, and the click made again, while the game still runs 5 s after one.
for _ in 1 2 3; do
    read -r x y w h < <(place) || break # the window is gone: the game is ending
    screen_click $((x + w - 14)) $((y - 13))
    for _ in $(seq 50); do
        kill -0 "$GAME_PID" 2>/dev/null || break 2
        sleep 0.1
    done
done
wait_exit 10
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after the frame's close button"

# --- full screen ------------------------------------------------------------------------------
# Options, then Up from "Sound" to the display item, Enter.
start_game
read -r x y w h < <(place) || fail "the game's window went away"
screen_click $((x + 100)) $((y + 100))
menu_to 3 || fail "the highlight did not reach Options"
options_open || fail "Enter on Options did not open the options screen"
menu_to 3 Up || fail "Up did not reach the display item"
# Black around a 1280 x 960 picture at (60, 70), below the compositor's panel (top 40 rows).
full_screen() {
    screen_shot "$WORK/screen.png" 2>/dev/null &&
        black_around "$WORK/screen.png" \
            60x1060+0+40 60x1060+1340+40 1280x30+60+40 1280x70+60+1030 ||
        return 1
    /usr/bin/convert "$WORK/screen.png" -crop 1280x960+60+70 +repage "$WORK/picture.png" &&
        blocks "$WORK/picture.png"
}
for _ in 1 2 3; do
    press Return
    wait_until 10 full_screen && break
done
full_screen || fail "full screen does not cover the output with the picture centred on black"
# The game is stopped here the way a signal stops it (Exit is covered elsewhere).
kill "$GAME_PID"
wait_exit 10
echo "ok"
