#!/bin/bash
# On a Wayland desktop with two monitors side by side (weston with two outputs of 1400 x 1000,
# the game through its Xwayland): the window opens at the scale of the first monitor, on the
# monitor the pointer is on; full screen covers that monitor alone, above its panel, the
# picture centred at scale 2 on black, while the other monitor keeps
# showing the desktop; and back, the window is on the same monitor again. Once with the
# window on the right monitor, once on the left. weston runs nested in this test's own X
# server, its two output windows moved side by side there, so a look at that server's root
# sees both monitors as the player does.
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/desktops.sh"
source "$here/../../scripts/xvfb.sh"
trap 'cleanup; desktops_stop; xvfb_stop' EXIT
# The outputs take the screen's top 1000 rows; the strip below them is where the pointer goes
# between moves (desktops.sh's screen_point).
xvfb_start 2800x1010 || fail "Xvfb did not start"
SCREEN="$XVFB_DISPLAY"
export DISPLAY="$SCREEN"
weston_start 1400x1000 2
export DISPLAY="$XWAYLAND_DISPLAY" # the game, and the looks at its window

# Xwayland tells the game of both monitors.
monitors="$(xrandr --listmonitors | awk 'NR > 1 {print $3}' | tr '\n' ' ')"
[[ "$monitors" == "1400/"*"x1000/"*"+0+0 1400/"*"x1000/"*"+1400+0 " ]] ||
    fail "Xwayland's monitors: $monitors"

press() { screen_press "$@"; } # keys go in through the player's screen
# output_shot N FILE: output N (0 left, 1 right) as the player sees it.
output_shot() {
    DISPLAY="$SCREEN" xwd -root -silent |
        /usr/bin/convert xwd:- -crop "1400x1000+$(($1 * 1400))+0" +repage "$2"
}
# place: X Y W H of the game's picture on the X screen (a mode switch can make a new
# window: WID follows it).
place() {
    WID="$(xdotool search --onlyvisible --pid "$GAME_PID" --name '^Hoplark$' 2>/dev/null |
        head -n1 || true)"
    window_box "$WID"
}
# on_output N W H: the game's window is W x H with its centre on output N.
on_output() {
    local x y w h
    read -r x y w h < <(place)
    [[ "$w x $h" == "$2 x $3" ]] && (((x + w / 2) / 1400 == $1))
}
# full_screen N: output N is black around a 1280 x 960 picture at (60, 20), nothing of the
# compositor's panel over it.
full_screen() {
    output_shot "$1" "$WORK/output.png" 2>/dev/null &&
        black_around "$WORK/output.png" 60x1000+0+0 60x1000+1340+0 1280x20+60+0 1280x20+60+980 ||
        return 1
    /usr/bin/convert "$WORK/output.png" -crop 1280x960+60+20 +repage "$WORK/picture.png" &&
        blocks "$WORK/picture.png"
}
# below_panel FILE: FILE, an output's picture, without its panel (where the clock moves).
below_panel() { /usr/bin/convert "$1" -crop 1400x940+0+60 +repage "$1"; }

for side in 1 0; do
    other=$((1 - side))
    # weston opens a new window on the monitor the pointer is on.
    screen_point $((side * 1400 + 700)) 500
    start_game
    # The first monitor's 1000 rows less the panels' 100: scale 1.
    wait_until 10 on_output "$side" 640 480 || fail "output $side: the window is not there: $(place)"
    # The other output's desktop, once it stands still (the last window closed there
    # may still be fading out).
    still() {
        output_shot "$other" "$WORK/desktop.png" && below_panel "$WORK/desktop.png" && sleep 0.5 &&
            output_shot "$other" "$WORK/again.png" && below_panel "$WORK/again.png" &&
            [[ "$(/usr/bin/compare -metric AE "$WORK/again.png" "$WORK/desktop.png" null: 2>&1 || true)" == 0 ]]
    }
    wait_until 10 still || fail "output $other: the desktop does not stand still"
    read -r x y w h < <(place) || fail "output $side: the game's window went away"
    screen_click $((x + 100)) $((y + 100))
    menu_to 3 || fail "output $side: the highlight did not reach Options"
    options_open || fail "output $side: Enter on Options did not open the options screen"
    menu_to 3 Up || fail "output $side: Up did not reach the display item"

    for _ in 1 2 3; do
        press Return
        wait_until 10 full_screen "$side" && break
    done
    full_screen "$side" || fail "output $side: full screen is not the picture centred on black there"
    output_shot "$other" "$WORK/now.png"
    below_panel "$WORK/now.png"
    [[ "$(/usr/bin/compare -metric AE "$WORK/now.png" "$WORK/desktop.png" null: 2>&1 || true)" == 0 ]] ||
        fail "output $side: full screen changed the other output"

    # Enter again: the window, on the same monitor, and that monitor's desktop back.
    for _ in 1 2 3; do
        press Return
        wait_until 10 on_output "$side" 640 480 && break
    done
    on_output "$side" 640 480 || fail "output $side: not back to the window there: $(place)"
    ! full_screen "$side" || fail "output $side: still black after leaving full screen"
    kill "$GAME_PID"
    wait_exit 10
done
echo "ok"
