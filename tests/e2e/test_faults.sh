#!/bin/bash
# Display and sound faults and key mashing in the real game:
#  - the X server going away during a match: the game ends at once with its own one-line
#    message and exit status 1, never a hang, a crash signal or Xlib's wording;
#  - sound switched off and on repeatedly on the options screen while the "go" sample
#    plays, with no sound device and with a working one (captured to a file): the game
#    goes on, plays a match and leaves through Exit with status 0; the working device
#    plays the "go" sample again after the last switch;
#  - both players' keys, Up, Down and Escape held and released at random through menus
#    and matches (seeded by HOPLARK_MASH_SEED, printed): the game stays alive, Escape
#    and Enter always bring the main menu back, and Exit leaves with status 0.
# HOPLARK_MASH_SECONDS sets how long the keys are mashed (default 75).
source "${HOPLARK_E2E_LIB:?}" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

trap 'cleanup; xvfb_stop' EXIT

alive() { kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during $1"; }
# signal_free WHAT: EXIT_STATUS is a plain exit, not a death by a signal.
signal_free() {
    ((EXIT_STATUS < 128)) || fail "$1: the game died by signal $((EXIT_STATUS - 128))"
}
# is_go_heard FILE: the raw capture contains the "go" sample (half amplitude, centred pan)
# starting at one of its onsets (loud after a quiet stretch).
is_go_heard() {
    /usr/bin/python3 - "$1" "$HOPLARK_BUILD/assets/stage/go.wav" <<'PY'
import array, sys, wave
cap = array.array('h'); cap.frombytes(open(sys.argv[1], 'rb').read())
left = cap[0::2]
with wave.open(sys.argv[2]) as w:
    ref = array.array('h'); ref.frombytes(w.readframes(w.getnframes()))
r0 = next(i for i, x in enumerate(ref) if abs(x) >= 2000)
n = len(ref) - r0
onsets, last = [], -10**9
for i, x in enumerate(left):
    if abs(x) >= 1000:
        if i - last > 2000:
            onsets.append(i)
        last = i
def match(c0):
    best = 0.0
    for shift in range(-4, 5):
        pairs = [(ref[r0 + k] / 2.0, left[c0 + shift + k]) for k in range(n)
                 if 0 <= c0 + shift + k < len(left)]
        if len(pairs) < 0.9 * n:
            continue
        num = sum(a * b for a, b in pairs)
        den = (sum(a * a for a, _ in pairs) * sum(b * b for _, b in pairs)) ** 0.5
        best = max(best, num / den if den else 0.0)
    return best
sys.exit(0 if any(match(c0) > 0.95 for c0 in onsets) else 1)
PY
}

# --- The X server goes away during a match --------------------------------------------
xvfb_start 1024x768 || fail "the private X server did not start"
shared_display="$DISPLAY"
export DISPLAY="$XVFB_DISPLAY"
start_game
choose 1 match
press Left 0.3
alive "a match on the private X server"
xvfb_stop # the server shuts down and closes every connection
wait_exit 10
signal_free "X server gone"
[[ "$EXIT_STATUS" == 1 ]] || fail "exit status $EXIT_STATUS after losing the X server, not 1"
lost="hoplark: lost the connection to the display \"$DISPLAY\"; the game ends"
[[ "$(tail -n1 "$WORK/stderr")" == "$lost" ]] || fail "the last words were not the game's own: '$lost'"
grep -v '^hoplark: ' "$WORK/stderr" && fail "lines from a library on stderr (above)"
echo "X server gone: exit status 1, message: $(tail -n1 "$WORK/stderr")"
export DISPLAY="$shared_display"

# --- Sound switched off and on, then a match and Exit ------------------------------------
# toggle_sound_and_play [WAIT]: from the main menu ("1 Player" highlighted), Options, six
# switches of the sound item (the options screen opens on it) while the "go" sample still
# plays, Back, a match, Escape, the game-over screen for WAIT more seconds, Enter, and the
# next match's main menu.
# Each menu key is seen to take effect (the screen or the sound item it leads to) before
# the next is pressed.
toggle_sound_and_play() {
    local k
    choose 3 options
    wait_until 5 sound_item_is On || fail "the options screen does not open on Sound On"
    cp "$WORK/screen.png" "$WORK/sound-on.png"
    press Return 0.06
    wait_until 5 sound_item_is Off || fail "the first sound switch did not show Sound Off"
    cp "$WORK/screen.png" "$WORK/sound-off.png"
    for k in on off on off on; do
        press_until_shows Return "$WORK/sound-$k.png" || fail "the sound did not switch $k"
    done
    choose 6 main # Back
    wait_until 5 on_main_menu || fail "Back did not return to the main menu"
    choose 1 match
    alive "a match after the sound switches"
    press Left 0.4; press d 0.3
    press Escape 0.2
    wait_until 10 game_over_shown || fail "no game-over screen after Escape"
    sleep "${1:-0}"
    game_over_to_menu
}
# to_first_item: Down until the main menu shows "1 Player" highlighted (it wraps after 6).
# Made again when the highlight moves on once reached: on a busy machine the last mashed
# keys can reach the game after the highlight was seen on "1 Player".
to_first_item() {
    local _
    for _ in 1 2 3; do
        menu_to 1 && wait_until 5 on_main_menu && return 0
    done
    return 1
}

# leave_checked WHAT: back to "1 Player" in the main menu, then Up highlights Exit.
leave_checked() {
    to_first_item || fail "$1: the main menu did not come back with 1 Player highlighted"
    menu_to 6 Up || fail "$1: Up did not move the highlight to Exit"
    press_exit
    wait_exit 10
    signal_free "$1"
    [[ "$EXIT_STATUS" == 0 ]] || fail "$1: exit status $EXIT_STATUS after Exit"
}

# No sound device (none here unless ALSA is pointed elsewhere).
start_game
toggle_sound_and_play
leave_checked "no sound device"
echo "no sound device: sound switched 6 times, a match played, Exit status 0"

# A working device: the output is captured to a file. The capture is reopened each time
# the sound is switched on, so what it holds at the end comes from after the last switch:
# the "go" sample of the next match, played after the closing tune (about 6 s) is over.
# The sample is waited for in the capture before the game is left: Exit ends the game (and
# the capture) at once, and the menu is quicker to leave than the second the sample lasts.
capture_audio "$WORK/capture.raw"
start_game
toggle_sound_and_play 7.5
wait_until 20 is_go_heard "$WORK/capture.raw" ||
    fail "the go sample was not heard after the sound came back on"
leave_checked "captured sound"
unset ALSA_CONFIG_PATH
[[ -s "$WORK/capture.raw" ]] || fail "no audio captured after the sound switches"
echo "captured sound: sound switched 6 times, go heard afterwards, Exit status 0"

# --- Key mashing --------------------------------------------------------------------------
seed="${HOPLARK_MASH_SEED:-$$}"
RANDOM="$seed"
echo "keys drawn from seed $seed (HOPLARK_MASH_SEED)"

start_game
seconds="${HOPLARK_MASH_SECONDS:-75}"
start=$SECONDS
matches=0
while ((SECONDS - start < seconds)); do
    # The main menu: Up, Down and Escape at random (Enter could pick Exit or switch to
    # full screen, so the menus are left by plain keys).
    mash $((1 + $(rnd 2))) Up Down Escape
    alive "the main menu (seed $seed)"
    to_first_item || fail "the main menu did not come back with 1 Player highlighted (seed $seed)"
    # 1 Player or 2 Players, then every playing key of both players and Escape.
    choose $((1 + $(rnd 2))) played
    mash $((3 + $(rnd 6))) Left Right Up Down a d w s Escape
    alive "a match (seed $seed)"
    # Escape ends the match if it still runs; Enter leaves the game-over screen.
    leave_match
    alive "the game-over screen (seed $seed)"
    matches=$((matches + 1))
done
leave_checked "key mashing (seed $seed)"
echo "key mashing: $matches matches in $((SECONDS - start)) s, Exit status 0"
echo "ok"
