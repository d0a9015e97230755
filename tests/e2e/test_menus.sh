#!/bin/bash
# The menus in the real game: Help and Credits open and Back returns; the options screen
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

start_game
root "$WORK/main.png"

# Help (item 4) and back.
press Down; sleep 0.3; press Down; sleep 0.3; press Down; sleep 0.3
press Return; sleep 0.4
root "$WORK/help.png"
same "$WORK/main.png" "$WORK/help.png" && fail "Help did not open"
press Return; sleep 0.4
root "$WORK/back.png"
same "$WORK/main.png" "$WORK/back.png" || fail "Back from Help did not return to the main screen"

# Credits (item 5) and back.
for _ in 1 2 3 4; do press Down; sleep 0.3; done
press Return; sleep 0.4
root "$WORK/credits.png"
same "$WORK/main.png" "$WORK/credits.png" && fail "Credits did not open"
same "$WORK/help.png" "$WORK/credits.png" && fail "Credits shows the help screen"
press Return; sleep 0.4

# Options (item 3): opens with item 9 highlighted; Up to item 8, "Windowed".
press Down; sleep 0.3; press Down; sleep 0.3
press Return; sleep 0.4
press Up; sleep 0.4
root "$WORK/options.png"

# Full screen: the 640 x 480 picture is centred on the 1024 x 768 server.
press Return; sleep 1
root "$WORK/full.png"
crop "$WORK/full.png" 640x480+192+144 "$WORK/full-picture.png"
same "$WORK/options.png" "$WORK/full-picture.png" "640x200+0+0" ||
    fail "the full-screen picture differs from the windowed one above the items"
[[ "$(pixel "$WORK/full.png" 5 5)" == "0 0 0" ]] || fail "no black border around the full-screen picture"
same "$WORK/options.png" "$WORK/full-picture.png" && fail "the item still says Windowed in full screen"

# And back to a window.
press Return; sleep 1
start_wid="$WID"
WID="$(xdotool search --pid "$GAME_PID" --name '^Hoplark$' | head -n1)"
[[ -n "$WID" ]] || { WID="$start_wid"; fail "no window after switching back"; }
root "$WORK/windowed.png"
same "$WORK/options.png" "$WORK/windowed.png" || fail "switching back did not restore the windowed picture"

# A switch that fails: the game stays in its window and the item still says Windowed.
"${HOPLARK_GRABKBD:?}" >"$WORK/grab.out" &
grab_pid=$!
for _ in $(seq 50); do grep -q grabbed "$WORK/grab.out" 2>/dev/null && break; sleep 0.1; done
grep -q grabbed "$WORK/grab.out" || fail "could not take the keyboard grab"
press Return; sleep 1.5
kill "$grab_pid"; wait "$grab_pid" 2>/dev/null || true
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after a failed switch"
WID="$(xdotool search --pid "$GAME_PID" --name '^Hoplark$' | head -n1)"
press Left; sleep 0.4 # a key no menu handles: one more pass draws
root "$WORK/failed.png"
same "$WORK/options.png" "$WORK/failed.png" || fail "after a failed switch the window or its text is wrong"

# Back (Down from 8 → 9 → Back), then 1 Player, Escape, game over, Enter, main menu.
press Down; sleep 0.3; press Down; sleep 0.3
press Return; sleep 0.4
press Return; sleep 1.5
press Escape; sleep 0.5
root "$WORK/over.png"
same "$WORK/main.png" "$WORK/over.png" && fail "no game-over screen"
press Return; sleep 0.6
root "$WORK/again.png"
same "$WORK/main.png" "$WORK/again.png" || fail "Enter on the game-over screen did not bring the main menu back"

exit_game
echo "ok"
