#!/bin/bash
# The game opens its window, shows the menu over the background, plays a match that
# Escape ends, shows the game-over screen, returns to the menu, and leaves through Exit.
source "${HOPLARK_E2E_LIB:?}" || exit 1

start_game

geometry="$(xwininfo -id "$WID")"
grep -q 'Width: 640' <<<"$geometry" || fail "window is not 640 wide: $geometry"
grep -q 'Height: 480' <<<"$geometry" || fail "window is not 480 high: $geometry"
xprop -id "$WID" WM_NAME | grep -q '"Hoplark"' || fail "window title is not Hoplark"

shot "$WORK/menu.png"
sky="$(rgb565 128 192 192)"
[[ "$(pixel "$WORK/menu.png" 620 20)" == "$sky" ]] || fail "no sky colour at (620, 20)"

# Ground: two rows of brick tiles across the whole width, repeating every 32 pixels and
# unlike the sky.
for y in 420 431 447 452 463 470; do
    for x in 3 70 141 205 290 333 402 466 545 580; do
        a="$(pixel "$WORK/menu.png" "$x" "$y")"
        b="$(pixel "$WORK/menu.png" $((x + 32)) "$y")"
        [[ "$a" == "$b" ]] || fail "bricks do not repeat at ($x, $y): $a vs $b"
        [[ "$a" != "$sky" ]] || fail "sky instead of bricks at ($x, $y)"
    done
done
c="$(pixel "$WORK/menu.png" 20 448)"
[[ "$c" == "$(pixel "$WORK/menu.png" 20 416)" ]] || fail "second brick row differs from the first"

# Scenery on the ground line: the hill lies within x 0..239 and always covers x 80..159;
# the bush lies somewhere within x 320..639.
hill=0 bush=0
for x in $(seq 82 6 158); do [[ "$(pixel "$WORK/menu.png" "$x" 412)" != "$sky" ]] && hill=1; done
for x in $(seq 322 6 636); do [[ "$(pixel "$WORK/menu.png" "$x" 412)" != "$sky" ]] && bush=1; done
((hill)) || fail "no hill on the ground at x 80..159"
((bush)) || fail "no bush on the ground at x 320..639"

# 1 Player, then Escape ends the match and the game-over screen shows.
choose 1 match
sleep 1
leave_match
# Down five times to Exit.
exit_game
echo "ok"
