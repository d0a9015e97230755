#!/bin/bash
# On a Wayland desktop with two monitors of different sizes side by side (weston with a
# 1400 x 1100 and a 1200 x 1000 output, the game through its Xwayland): the window opens
# on the monitor the pointer is on, at the scale that fits that monitor's area (2 on the
# larger, 1 on the smaller), and is never larger, not even for a moment; its frame offers
# no maximize; full screen covers that monitor alone, above its panel, the picture
# centred on black at that monitor's scale, while the other monitor keeps showing the
# desktop; and back, the window is on the same monitor again, whole. Once with the
# window on the smaller (right) monitor, once on the larger. weston runs nested in this
# test's own X server, its two output windows moved side by side there, so a look at that
# server's root sees both monitors as the player does. Every wait is for a state, so a
# busy machine only makes it slower.
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/desktops.sh"
source "$here/../../scripts/xvfb.sh"
trap 'cleanup; desktops_stop; xvfb_stop' EXIT
# The outputs: X, width, height; the game's window scale there (the output less the panels'
# 100 rows, less the frame), and the picture's scale and place in full screen.
out_x=(0 1400) out_w=(1400 1200) out_h=(1100 1000)
win_k=(2 1) full_k=(2 1)
# The outputs take the screen's top 1100 rows; the strip below them is where the pointer
# goes between moves (desktops.sh's screen_point).
xvfb_start 2600x1110 || fail "Xvfb did not start"
SCREEN="$XVFB_DISPLAY"
export DISPLAY="$SCREEN"
weston_start 1400x1100,1200x1000
export DISPLAY="$XWAYLAND_DISPLAY" # the game, and the looks at its window

# Xwayland tells the game of both monitors.
monitors="$(xrandr --listmonitors | awk 'NR > 1 {print $3}' | tr '\n' ' ')"
[[ "$monitors" == "1400/"*"x1100/"*"+0+0 1200/"*"x1000/"*"+1400+0 " ]] ||
    fail "Xwayland's monitors: $monitors"

press() { screen_press "$@"; } # keys go in through the player's screen
# The window's picture at 640 x 480 whatever its scale, for lib.sh's looks at the menus.
shot() { xwd -id "$WID" -silent | /usr/bin/convert xwd:- -sample '640x480!' "$1"; }
# output_shot N FILE: output N as the player sees it.
output_shot() {
    DISPLAY="$SCREEN" xwd -root -silent |
        /usr/bin/convert xwd:- -crop "${out_w[$1]}x${out_h[$1]}+${out_x[$1]}+0" +repage "$2"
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
    [[ "$w x $h" == "$2 x $3" ]] && ((x + w / 2 >= out_x[$1] && x + w / 2 < out_x[$1] + out_w[$1]))
}
# inside N: the window lies on output N whole, with room above it for its title bar.
# (weston puts a window that maps again where its frame was last, at the output's corner
# after full screen, and takes no move from an X program.)
inside() {
    local x y w h
    read -r x y w h < <(place)
    ((x >= out_x[$1] && x + w <= out_x[$1] + out_w[$1] && y >= 20 && y + h <= out_h[$1]))
}
# full_screen N: output N is black around the picture at its full-screen scale, centred,
# nothing of the compositor's panel over it.
full_screen() {
    local k="${full_k[$1]}" w h l t
    w=$((640 * k)) h=$((480 * k)) l=$(((out_w[$1] - 640 * k) / 2)) t=$(((out_h[$1] - 480 * k) / 2))
    output_shot "$1" "$WORK/output.png" 2>/dev/null &&
        black_around "$WORK/output.png" "${l}x${out_h[$1]}+0+0" "${l}x${out_h[$1]}+$((l + w))+0" \
            "${w}x${t}+${l}+0" "${w}x${t}+${l}+$((t + h))" || return 1
    /usr/bin/convert "$WORK/output.png" -crop "${w}x${h}+${l}+${t}" +repage "$WORK/picture.png" &&
        blocks "$WORK/picture.png"
}
# below_panel FILE: FILE, an output's picture, without its panel (where the clock moves).
below_panel() { /usr/bin/convert "$1" -crop "${out_w[$2]}x$((out_h[$2] - 60))+0+60" +repage "$1"; }
# still N FILE: output N looked the same twice running, 0.3 s apart, and that look is in
# FILE. For the desktop before any game has run.
still() {
    output_shot "$1" "$WORK/again.png" && below_panel "$WORK/again.png" "$1" || return 1
    local same=1
    [[ -f "$2" ]] &&
        [[ "$(/usr/bin/compare -metric AE "$WORK/again.png" "$2" null: 2>&1 || true)" == 0 ]] &&
        same=0
    mv "$WORK/again.png" "$2"
    ((same == 0)) || sleep 0.3
    return $same
}
# shows_desktop N: output N shows its desktop as it was before any game ran. A window
# whose program has gone can stay on weston's output for a while, and a busy compositor
# can show it unchanged for a time: so the desktop is waited for, never taken afresh.
shows_desktop() {
    output_shot "$1" "$WORK/now.png" && below_panel "$WORK/now.png" "$1" || return 1
    [[ "$(/usr/bin/compare -metric AE "$WORK/now.png" "$WORK/desktop$1.png" null: 2>&1 || true)" == 0 ]]
}
# watch_sizes FILE: writes the size of each window named Hoplark (only the game's are, on
# this Xwayland) to FILE, one look a line, every 20 ms or as often as xwininfo can, until
# stopped.
watch_sizes() {
    local id
    while :; do
        for id in $(xdotool search --onlyvisible --name '^Hoplark$' 2>/dev/null); do
            xwininfo -id "$id" 2>/dev/null |
                awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {if (w) print w, h}'
        done
        sleep 0.02
    done >"$1"
}
# focused_menu_to ROW: the window clicked (weston gives it the keyboard), then the
# highlight moved to ROW; a click the compositor did not take is made again.
focused_menu_to() {
    local x y w h _
    for _ in 1 2 3; do
        # (While a mode switch makes the window again, there is none to find for a moment.)
        wait_until 10 eval 'read -r x y w h < <(place)' || return 1
        screen_click $((x + w / 2)) $((y + 60)) # weston may place the window's foot off the output
        menu_to "$1" && return 0
    done
    return 1
}

# Each output's desktop, with the pointer off weston's windows, before any game runs.
screen_point 1300 1105
for out in 0 1; do
    wait_until 20 still "$out" "$WORK/desktop$out.png" ||
        fail "output $out: the desktop does not stand still"
done

for side in 1 0; do
    other=$((1 - side))
    k="${win_k[$side]}"
    # weston opens a new window on the monitor the pointer is on.
    screen_point $((out_x[side] + out_w[side] / 2)) 500
    wait_until 20 shows_desktop "$other" || fail "output $other: its desktop did not come back"
    # The game's windows are looked at from before it starts until its menu shows: never
    # larger than its output's area, not even before the game has seen where it landed.
    watch_sizes "$WORK/sizes" &
    watcher=$!
    start_game
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    [[ -s "$WORK/sizes" ]] || fail "output $side: the window's size was never seen"
    while read -r w h; do
        ((w <= 640 * k && h <= 480 * k)) ||
            fail "output $side: the window was ${w}x${h} for a moment, larger than scale $k"
    done <"$WORK/sizes"
    wait_until 10 on_output "$side" $((640 * k)) $((480 * k)) ||
        fail "output $side: the window is not there at scale $k: $(place)"
    # The frame has no maximize button: its place, left of the close button, is no button.
    grep -q '_NET_WM_ALLOWED_ACTIONS.*MAXIMIZE' <<<"$(xprop -id "$WID" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)" &&
        fail "output $side: maximize is offered"
    focused_menu_to 3 || fail "output $side: the highlight did not reach Options"
    options_open || fail "output $side: Enter on Options did not open the options screen"
    menu_to 3 Up || fail "output $side: Up did not reach the display item"

    for _ in 1 2 3; do
        press Return
        wait_until 10 full_screen "$side" && break
    done
    full_screen "$side" || fail "output $side: full screen is not the picture centred on black there"
    wait_until 10 shows_desktop "$other" || fail "output $side: full screen changed the other output"

    # Enter again: the window, on the same monitor, whole, and that monitor's desktop back.
    for _ in 1 2 3; do
        press Return
        wait_until 10 on_output "$side" $((640 * k)) $((480 * k)) && break
    done
    on_output "$side" $((640 * k)) $((480 * k)) || fail "output $side: not back to the window there: $(place)"
    wait_until 10 inside "$side" || fail "output $side: back from full screen, not whole on it: $(place)"
    not_full_screen() { ! full_screen "$1"; }
    wait_until 10 not_full_screen "$side" || fail "output $side: still black after leaving full screen"
    kill "$GAME_PID"
    wait_exit 10
done
echo "ok"
