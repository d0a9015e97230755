#!/bin/bash
# Under a window manager (openbox): the window tells the desktop it is Hoplark (class, UTF-8
# name, process id, the icon drawn from player 1's picture in the WM_HINTS and at 16 ... 64
# pixels in _NET_WM_ICON), also after full screen and back, which makes new windows; full
# screen is the window manager's (the state, no frame, the whole screen) and back; the
# window manager's own full-screen request switches the game's mode and the options
# label, and its maximize is neither offered nor taken; the pointer shows over the window
# and hides in full screen; and a
# close request from the desktop (what the title bar's close button, Alt+F4 or a dock's
# "Close" send) ends the game with status 0 from the main menu, from play and from the
# game-over screen. Runs in its own X server.
source "${HOPLARK_E2E_LIB:?}" || exit 1
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/desktops.sh"
source "$here/../../scripts/xvfb.sh"
trap 'cleanup; desktops_stop; xvfb_stop' EXIT
xvfb_start 1024x768 || fail "Xvfb did not start"
export DISPLAY="$XVFB_DISPLAY"
openbox_start

# The desktop entry groups the window under the launcher by this class.
entry_class="$(sed -n 's/^StartupWMClass=//p' "$here/../../packaging/hoplark.desktop.in")"
[[ "$entry_class" == Hoplark ]] || fail "the desktop entry's StartupWMClass is \"$entry_class\""

# find_window: WID of the game's managed window (a mode switch makes a new one).
find_window() {
    WID="$(xdotool search --onlyvisible --pid "$GAME_PID" --name '^Hoplark$' 2>/dev/null |
        head -n1 || true)"
    [[ -n "$WID" ]]
}

# identity WHEN: the window's class, names, process and icons, as the desktop reads them.
identity() {
    local p
    p="$(xprop -id "$WID" WM_CLASS _NET_WM_NAME _NET_WM_PID WM_CLIENT_MACHINE)"
    grep -qx 'WM_CLASS(STRING) = "hoplark", "Hoplark"' <<<"$p" || fail "$1: class: $p"
    grep -qx '_NET_WM_NAME(UTF8_STRING) = "Hoplark"' <<<"$p" || fail "$1: UTF-8 name: $p"
    grep -qx "_NET_WM_PID(CARDINAL) = $GAME_PID" <<<"$p" || fail "$1: process id: $p"
    grep -qx "WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"" <<<"$p" || fail "$1: machine: $p"
    p="$(xprop -id "$WID" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
    [[ "$p" == "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " ]] ||
        fail "$1: _NET_WM_ICON sizes: $p"
    # The WM_HINTS icon is player 1's picture, pixel for pixel (magenta outside its mask).
    "${HOPLARK_WMICON:?}" "$WID" >"$WORK/icon.ppm" || fail "$1: no WM_HINTS icon"
    p="$(/usr/bin/convert "$here/../../assets/pictures/tavek.xpm" ppm:- |
        /usr/bin/compare -metric AE "$WORK/icon.ppm" - null: 2>&1 || true)"
    [[ "$p" == 0 ]] || fail "$1: the WM_HINTS icon differs from player 1's picture: $p"
}

# close_ends WHERE: the desktop asks the window to close; the game must end with status 0.
close_ends() {
    wmctrl -i -c "$WID" || fail "$1: wmctrl could not send the close request"
    wait_exit 10
    [[ "$EXIT_STATUS" == 0 ]] || fail "$1: exit status $EXIT_STATUS after the close request"
}

# Full screen and back are switched with real key events: the full-screen window holds the
# keyboard, and focus moves with the windows.
key() { xdotool key --delay 100 "$1"; }
root_shot() { xwd -root -silent | /usr/bin/convert xwd:- "$1"; }
# At 1024 x 768 full screen shows the picture at (192, 144) with black all around it (the
# window manager's title bar would show above a window there).
full_screen() {
    root_shot "$WORK/root.png" 2>/dev/null &&
        black_around "$WORK/root.png" 192x768+0+0 192x768+832+0 1024x144+0+0 1024x144+0+624 ||
        return 1
    [[ "$(pixel "$WORK/root.png" 812 164)" == "$(rgb565 128 192 192)" ]]
}
# windowed: the game's managed window is back, 640 x 480 and not full screen, and readable.
windowed() {
    find_window && [[ "$(geometry)" == 640x480+* ]] &&
        ! grep -q '_NET_WM_STATE_FULLSCREEN' <<<"$(xprop -id "$WID" _NET_WM_STATE)" &&
        shot "$WORK/w.png" 2>/dev/null
}
# options_shown: the window shows the options screen with the display item highlighted.
options_shown() { find_window && screen_is options && row_shown && [[ "$SHOWN_ROW" == 3 ]]; }
geometry() {
    local x y w h
    read -r x y w h < <(window_box "$WID")
    echo "${w}x${h}+$x+$y"
}
# crop_label FILE: the pixels of the display item's label ("Windowed" / "Fullscreen") in a
# picture of the options screen at scale 1, as one hash.
crop_label() { /usr/bin/convert "$1" -crop 240x40+200+226 +repage rgb:- | md5sum | cut -d' ' -f1; }
# In full screen the picture is at (192, 144) on the root; in the window, at its top left.
label_now() {
    if full_screen; then
        /usr/bin/convert "$WORK/root.png" -crop 640x480+192+144 +repage "$WORK/label.png"
    else
        find_window && shot "$WORK/label.png" 2>/dev/null
    fi && crop_label "$WORK/label.png"
}
label_is() { [[ "$(label_now)" == "$1" ]]; }

# --- the main menu, after full screen and back --------------------------------------------
start_game "$BIN" --scale 1
identity "at start"
# The pointer shows over the window (the game reads no mouse, and hides it only in full
# screen).
xdotool mousemove --window "$WID" 320 240
[[ "$("${HOPLARK_CURSOR:?}")" == visible* ]] || fail "the pointer is hidden over the window"
choose 3 options
menu_to 3 Up || fail "the highlight did not reach the display item"
for _ in 1 2 3; do
    key Return
    wait_until 10 full_screen && break
done
full_screen || fail "no full screen after Enter on the display item"
# The label as the full-screen options screen draws it ("Fullscreen": the picture drawn
# full screen is the game's, drawn after the switch).
fullscreen_label="$(label_now)"
# Full screen through the window manager: the game's own window, in the full-screen state,
# without the frame, over the whole screen; the pointer hidden over it.
find_window || fail "no managed window in full screen"
wm_state() { xprop -id "$WID" _NET_WM_STATE _NET_FRAME_EXTENTS; }
state="$(wm_state)"
grep -q '_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_FULLSCREEN' <<<"$state" ||
    fail "full screen: the window manager does not hold the window full screen: $state"
grep -qx '_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0' <<<"$state" ||
    fail "full screen: the window is decorated: $state"
[[ "$(geometry)" == 1024x768+0+0 ]] || fail "full screen: the window is $(geometry)"
# In full screen the window manager sizes the window: no least or largest size binds it.
! grep -qE 'program specified (minimum|maximum) size' <<<"$(xprop -id "$WID" WM_NORMAL_HINTS)" ||
    fail "full screen: the window's size is bound: $(xprop -id "$WID" WM_NORMAL_HINTS)"
xdotool mousemove 512 384 # where the pointer was, in the middle of the screen
[[ "$("${HOPLARK_CURSOR:?}")" == hidden ]] || fail "the pointer shows in full screen: $("$HOPLARK_CURSOR")"
for _ in 1 2 3; do
    key Return
    wait_until 10 windowed && break
done
wait_until 10 options_shown || fail "not back to the window's options screen after full screen"
state="$(wm_state)"
! grep -q '_NET_WM_STATE_FULLSCREEN' <<<"$state" || fail "back: still full screen: $state"
! grep -qx '_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0' <<<"$state" || fail "back: no frame: $state"
[[ "$(geometry)" == 640x480+* ]] || fail "back: the window is $(geometry)"
identity "after full screen and back"

# The window manager's own full screen (a desktop's shortcut or task list sends this
# request): the game's full screen as Enter gives it, and the options screen says
# "Fullscreen"; leaving it the same way gives the window back and "Windowed".
shot "$WORK/w.png"
windowed_label="$(crop_label "$WORK/w.png")"
wmctrl -i -r "$WID" -b add,fullscreen || fail "wmctrl could not ask for full screen"
wait_until 10 full_screen || fail "the window manager's full screen is not the game's"
wait_until 10 label_is "$fullscreen_label" ||
    fail "the options screen does not say Fullscreen after the window manager's full screen"
find_window || fail "no managed window in the window manager's full screen"
wmctrl -i -r "$WID" -b remove,fullscreen || fail "wmctrl could not ask to leave full screen"
wait_until 10 windowed || fail "leaving the window manager's full screen: no window"
[[ "$(geometry)" == 640x480+* ]] || fail "back from the window manager's full screen: $(geometry)"
wait_until 10 label_is "$windowed_label" ||
    fail "the options screen does not say Windowed after leaving the window manager's full screen"
# Maximize is not offered, and a window manager asked to maximize anyway leaves the size.
# The window's least and largest sizes are its own (openbox 3.6's default title layout
# draws a maximize button that does nothing beside an iconify button all the same).
fixed_size() {
    local p
    p="$(xprop -id "$WID" WM_NORMAL_HINTS)"
    grep -q "program specified minimum size: $1 by $2" <<<"$p" &&
        grep -q "program specified maximum size: $1 by $2" <<<"$p"
}
fixed_size 640 480 || fail "the window's size is not fixed: $(xprop -id "$WID" WM_NORMAL_HINTS)"
grep -q '_NET_WM_ACTION_MAXIMIZE' <<<"$(xprop -id "$WID" _NET_WM_ALLOWED_ACTIONS)" &&
    fail "the window manager offers maximize"
grep -q '_NET_WM_ACTION_RESIZE' <<<"$(xprop -id "$WID" _NET_WM_ALLOWED_ACTIONS)" &&
    fail "the window manager offers resizing"
wmctrl -i -r "$WID" -b add,maximized_vert,maximized_horz
not_maximized() { ! grep -q MAXIMIZED <<<"$(xprop -id "$WID" _NET_WM_STATE)"; }
wait_until 5 not_maximized || fail "the window stays maximized"
[[ "$(geometry)" == 640x480+* ]] || fail "asked to maximize: the window is $(geometry)"

choose 6 main
close_ends "main menu"

# --- play -----------------------------------------------------------------------------------
# playing: the picture moves from one look to the next (the menus and the game-over screen
# stand still, a match's enemies never do).
playing() {
    shot "$WORK/p1.png" 2>/dev/null && shot "$WORK/p2.png" 2>/dev/null &&
        ! same_picture "$WORK/p1.png" "$WORK/p2.png"
}
# in_play: a new game in a match that is seen moving. A character standing still usually
# dies within a second (the first enemy walks in beside it), so jump is held, and a match
# that ended before it was seen moving is played again.
in_play() {
    local _
    for _ in 1 2 3 4 5; do
        start_game "$BIN" --scale 1
        choose 1 match
        xdotool keydown --window "$WID" Up
        playing && return 0
        xdotool keyup Up
        kill -9 "$GAME_PID"
        wait "$GAME_PID" 2>/dev/null || true
    done
    fail "no match was seen moving"
}
in_play
close_ends "play"
# The focused window took the key through the X server, which holds it down until it is
# let go: a key left down would move the next game's highlight.
xdotool keyup Up

# --- the game-over screen -------------------------------------------------------------------
# The match ends by Escape, or by a death, or at the latest by the coin rule (18 s). On a
# busy machine Enter may be pressed twice, and a match that ended at once then goes by to
# the main menu: the match is started again from there.
start_game "$BIN" --scale 1
over=0
for _ in 1 2 3; do
    on_main_menu && choose 1 match
    press Escape 0.2
    wait_until 30 game_over_shown && { over=1; break; }
done
((over)) || fail "no game-over screen after Escape"
close_ends "game over"
echo "ok"
