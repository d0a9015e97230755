# lib.sh: helpers for the end-to-end tests, which drive the real game in a private X
# server (scripts/test passes its display in HOPLARK_TEST_DISPLAY).
set -euo pipefail

export DISPLAY="${HOPLARK_TEST_DISPLAY:?run through scripts/test (needs HOPLARK_TEST_DISPLAY)}"
BIN="${HOPLARK_BIN:?}"
WORK="$(mktemp -d)"
GAME_PID=""
WID=""

cleanup() {
    [[ -n "$GAME_PID" ]] && kill -9 "$GAME_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # HOPLARK_E2E_FAILSHOT=FILE keeps the window's picture at the failure.
    [[ -n "${HOPLARK_E2E_FAILSHOT:-}" && -n "$WID" ]] && { shot "$HOPLARK_E2E_FAILSHOT" 2>/dev/null || true; }
    [[ -f "$WORK/stderr" ]] && { echo "--- game stderr:" >&2; cat "$WORK/stderr" >&2; }
    exit 1
}

# start_game [binary [argument...]]: starts the game, waits for its window, sets GAME_PID
# and WID.
# The X server starts afresh whenever its last client leaves (the game of a test just
# ended, say), and refuses connections for that moment: a game that found no display is
# started again, up to 5 times.
start_game() {
    local bin="${1:-$BIN}" try
    for try in 1 2 3 4 5; do
        "$bin" "${@:2}" >"$WORK/stdout" 2>"$WORK/stderr" &
        GAME_PID=$!
        WID=""
        for _ in $(seq 100); do
            WID="$(xdotool search --pid "$GAME_PID" --name '^Hoplark$' 2>/dev/null |
                head -n1 || true)"
            [[ -n "$WID" ]] && break
            kill -0 "$GAME_PID" 2>/dev/null || break
            sleep 0.1
        done
        [[ -n "$WID" ]] && break
        kill -0 "$GAME_PID" 2>/dev/null && fail "no window titled Hoplark appeared"
        wait "$GAME_PID" 2>/dev/null || true
        GAME_PID=""
        ((try < 5)) && grep -q 'X display .* could not be opened' "$WORK/stderr" ||
            fail "the game exited before opening its window"
        sleep 0.2
    done
    # The window is mapped before the first frame is drawn: wait for the sky of the menu.
    wait_until 20 menu_drawn || { game_state >&2; fail "the menu was not drawn within 20 s"; }
    cp "$WORK/first.png" "$WORK/main-menu.png"
}

# game_state: what a test that waited in vain for the game's picture can tell: the
# window's place and map state, the pixel the wait looked at, and, where gdb is installed,
# where each of the game's threads stands.
game_state() {
    echo "--- the game's window $WID:"
    [[ -n "$WID" ]] && xwininfo -id "$WID" 2>&1 | grep -E 'Absolute|Width|Height|Map State|rror' || true
    [[ -f "$WORK/first.png" ]] && echo "at (620, 20) it shows $(pixel "$WORK/first.png" 620 20)"
    if command -v gdb >/dev/null && kill -0 "$GAME_PID" 2>/dev/null; then
        echo "--- the game's threads:"
        timeout 60 gdb -p "$GAME_PID" -batch -ex 'thread apply all bt 15' 2>/dev/null |
            grep -E '^(Thread|#)' || true
    fi
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails (status
# 1) when SECONDS pass first. For waiting on a state (a picture, a file, a line) instead of
# sleeping for a time a busy machine can outrun.
wait_until() {
    local until=$((SECONDS + $1))
    shift
    while ! "$@"; do
        ((SECONDS < until)) || return 1
        kill -0 "${GAME_PID:-$$}" 2>/dev/null || return 1
        sleep 0.1
    done
}

# menu_drawn: the game's window shows the sky of the menu's background at (620, 20).
menu_drawn() {
    shot "$WORK/first.png" 2>/dev/null &&
        [[ "$(pixel "$WORK/first.png" 620 20)" == "$(rgb565 128 192 192)" ]]
}

# shows SCREEN: a screen_is screen, or played (see choose).
shows() {
    if [[ "$1" == played ]]; then
        screen_is match || game_over_shown
    else
        screen_is "$1"
    fi
}
# The highlighted row and menu_to (tests/menu_rows.sh).
source "$(dirname "${BASH_SOURCE[0]}")/../menu_rows.sh"
row_is() { [[ "$(highlighted_row)" == "$1" ]]; }

# choose ROW SCREEN: highlights ROW (menu_to) and presses Enter until SCREEN (main,
# options, help, credits or match: screen_is; or played: a match or, where a key still
# held when play started ended it at once, the game-over screen) shows. Enter is made
# again only while the picture is still the one it was pressed on, 5 s later (a press a
# busy machine lost).
choose() {
    local _
    menu_to "$1" || fail "the highlight did not reach row $1"
    shot "$WORK/chosen.png"
    for _ in 1 2 3; do
        press Return 0.06
        wait_until 5 shows "$2" && return 0
        showing "$WORK/chosen.png" || break
    done
    fail "Enter on row $1 did not show the $2 screen"
}

# press_until_shows KEY PICTURE: presses KEY until the window shows PICTURE, waiting 4 s
# after each of at most 3 presses. For a key that switches between two pictures, where a
# busy machine can lose a press or, by delivering its release late, take it twice.
press_until_shows() {
    local _
    for _ in 1 2 3; do
        press "$1"
        wait_until 4 showing "$2" && return 0
    done
    return 1
}
showing() { shot "$WORK/now.png" 2>/dev/null && same_picture "$1" "$WORK/now.png"; }

# press KEY [hold seconds]: holds a key down long enough for the game's key state to see it
# (0.1 s by default: a menu moves once per key and then rests 0.2 s). Down, the hold and up
# are one xdotool run, so a busy machine's slow process starts cannot stretch the hold.
# The key is let go at the X server too: where the window is gone, or no longer in front,
# before the key goes up (Exit ends the game on the press), xdotool sends the release to
# the window alone, and the server would still hold the key down when the next game reads
# the keyboard.
press() {
    xdotool keydown --window "$WID" "$1" sleep "${2:-0.1}" keyup --window "$WID" "$1" \
        2>/dev/null || true
    xdotool keyup "$1" 2>/dev/null || true
}

# same_picture A B: two pictures are identical.
same_picture() {
    [[ "$(/usr/bin/convert "$1" "$2" -compose difference -composite -format '%[fx:maxima]' \
        info: 2>/dev/null | tail -n1)" == 0 ]]
}

# on_main_menu: the window shows the main menu with "1 Player" highlighted, as it did when
# the game started.
on_main_menu() { showing "$WORK/main-menu.png"; }

# game_over_shown: the picture stands still (a running match never does for 0.3 s: enemies
# keep moving), is not the main menu and has not the pause's words: the game-over screen
# waits for Enter.
game_over_shown() {
    shot "$WORK/still1.png" 2>/dev/null && sleep 0.3 && shot "$WORK/still2.png" 2>/dev/null &&
        same_picture "$WORK/still1.png" "$WORK/still2.png" &&
        ! same_picture "$WORK/main-menu.png" "$WORK/still2.png" && ! paused_words "$WORK/still2.png"
}

# leave_match: Escape ends the running match; once the game-over screen shows, Enter
# leaves it and the main menu comes back with "1 Player" highlighted.
leave_match() {
    press Escape 0.2
    wait_until 10 game_over_shown || fail "no game-over screen after Escape"
    game_over_to_menu
}
# game_over_to_menu: on the game-over screen, Enter (made again while the screen stays)
# brings the main menu back with "1 Player" highlighted.
game_over_to_menu() {
    local _
    shot "$WORK/over.png"
    for _ in 1 2 3; do
        press Return 0.06
        wait_until 5 on_main_menu && return 0
        showing "$WORK/over.png" || break # Enter was taken, but no main menu followed
    done
    fail "Enter on the game-over screen did not bring the main menu back"
}

# press_exit: with "Exit" highlighted, Enter, made again while the game still shows the
# same picture 5 s later (a lost press).
press_exit() {
    local _
    shot "$WORK/exit-item.png"
    for _ in 1 2 3; do
        press Return 0.06
        wait_until 5 game_gone && return 0
        showing "$WORK/exit-item.png" || return 0
    done
}
game_gone() { ! kill -0 "$GAME_PID" 2>/dev/null; }

# exit_game: waits for the main menu with "1 Player" highlighted, Down to "Exit" and Enter;
# the game must end with status 0.
exit_game() {
    wait_until 10 on_main_menu || fail "the main menu did not come back with 1 Player highlighted"
    menu_to 6 || fail "Down did not bring the highlight to Exit"
    press_exit
    wait_exit 10
    [[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Exit"
}

# rnd N: a random integer 0 ... N-1 (seed RANDOM first to make a run repeatable).
rnd() { echo $((RANDOM % $1)); }

# mash SECONDS KEY...: holds and releases the keys at random, then releases them all.
mash() {
    local until=$((SECONDS + $1)) k
    shift
    local keys=("$@")
    local -A held=()
    while ((SECONDS < until)); do
        k="${keys[$(rnd ${#keys[@]})]}"
        if [[ -n "${held[$k]:-}" ]]; then
            xdotool keyup --window "$WID" "$k" 2>/dev/null || true
            unset "held[$k]"
        else
            xdotool keydown --window "$WID" "$k" 2>/dev/null || true
            held[$k]=1
        fi
        sleep "0.0$(rnd 9)$(rnd 10)"
    done
    for k in "${!held[@]}"; do xdotool keyup --window "$WID" "$k" 2>/dev/null || true; done
    sleep 0.3
}

# shot FILE: a screenshot of the game's window as PNG.
shot() {
    xwd -id "$WID" -silent | /usr/bin/convert xwd:- "$1"
}

# pixel FILE X Y: prints "R G B" of a pixel, reduced to 16-bit colour (5-6-5 bits).
pixel() {
    /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info: |
        awk '{ printf "%d %d %d\n", int($1/8), int($2/4), int($3/8) }'
}

# rgb565 R G B: the colour as the game shows it, in the same reduced form.
rgb565() { echo "$(($1 / 8)) $(($2 / 4)) $(($3 / 8))"; }

# wait_exit SECONDS: waits for the game to end and sets EXIT_STATUS to its exit status.
# Call it directly, not in $(...): only this shell can collect the game's status.
wait_exit() {
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID" && EXIT_STATUS=0 || EXIT_STATUS=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    fail "the game did not exit within $1 s"
}

# capture_audio FILE: from now on, the game's sound goes to FILE (raw, 16-bit stereo,
# 44100 Hz) through a private ALSA configuration instead of a sound card.
capture_audio() {
    cat >"$WORK/asound.conf" <<CONF
pcm.!default {
    type plug
    slave {
        pcm "capture"
        format S16_LE
        rate 44100
        channels 2
    }
}
pcm.capture {
    type file
    slave.pcm "sink"
    file "$1"
    format "raw"
}
pcm.sink {
    type null
}
CONF
    export ALSA_CONFIG_PATH="$WORK/asound.conf"
}
