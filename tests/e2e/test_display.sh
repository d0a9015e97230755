#!/bin/bash
# The window scaled to a large desktop by whole numbers, --scale, the command line's help,
# version and errors (the numbers of --scale and --max-fps, a help that cannot be written),
# and full screen at the desktop's own resolution: the picture centred
# at the largest whole scale with black around it, the X screen's size unchanged, and back
# to the scaled window; the pointer hidden in full screen. Runs in its own 1920 x 1080 X server: the window's scale is then
# min(1920 / 640, (1080 - 100) / 480) = 2, and full screen's min(1920 / 640, 1080 / 480) = 2
# with the picture at (320, 60).
source "${HOPLARK_E2E_LIB:?}" || exit 1
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND failed" >&2' ERR

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"
trap 'cleanup; xvfb_stop' EXIT
xvfb_start 1920x1080 || fail "Xvfb did not start"
export DISPLAY="$XVFB_DISPLAY"

# --- the command line ---------------------------------------------------------------------
out="$("$BIN" --help)" || fail "--help ended with status $?"
grep -q -- '--scale N' <<<"$out" || fail "--help does not describe --scale: $out"
grep -q -- '--max-fps N' <<<"$out" || fail "--help does not describe --max-fps: $out"
out="$("$BIN" --version)" || fail "--version ended with status $?"
[[ "$out" =~ ^hoplark\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $out"
# Help or version that cannot be written: status 1 and the reason on stderr.
for what in --help --version; do
    status=0
    "$BIN" "$what" >/dev/full 2>"$WORK/err" || status=$?
    [[ $status == 1 ]] || fail "hoplark $what >/dev/full: status $status, not 1"
    grep -q '^hoplark: cannot write' "$WORK/err" || fail "hoplark $what >/dev/full: stderr: $(cat "$WORK/err")"
done
# Arguments as one string, split at "|" (so that a value may hold a space). Options are
# read in order, so a valid value followed by --help ends in the help with status 0.
for ok in "--scale|8|--help" "--scale=1|--help" "--max-fps|10|--help" "--max-fps=1000|--help" \
    "--max-fps|060|--help" "--max-fps|0|--help" "--max-fps=000|--help"; do
    IFS='|' read -ra args <<<"$ok"
    "$BIN" "${args[@]}" >"$WORK/out" 2>"$WORK/err" || fail "hoplark ${args[*]}: status $?"
    grep -q '^usage: hoplark' "$WORK/out" || fail "hoplark ${args[*]}: no help on stdout"
done
for bad in "--bogus" "--scale|0" "--scale|9" "--scale|two" "--scale" "extra" "--scale| 3" \
    "--scale|+3" "--scale|3 " "--scale=" "--max-fps|9" "--max-fps|1" "--max-fps|1001" "--max-fps=+60" \
    "--max-fps|-60" "--max-fps" "--max-fps|60.5" "--max-fps|99999999999999999999"; do
    IFS='|' read -ra args <<<"$bad"
    status=0
    "$BIN" "${args[@]}" >"$WORK/out" 2>"$WORK/err" || status=$?
    [[ $status == 2 ]] || fail "hoplark ${args[*]}: status $status, not 2"
    grep -q '^usage: hoplark' "$WORK/err" || fail "hoplark ${args[*]}: no usage on stderr"
    [[ ! -s "$WORK/out" ]] || fail "hoplark ${args[*]}: wrote to stdout"
done

# --- helpers --------------------------------------------------------------------------------
# Without a window manager keys go to the window under the pointer, so no --window here.
# One xdotool for the press and the release: starting a second program can take longer
# than the menus' 200 ms rest on a busy machine, and a key held that long counts twice.
key() {
    xdotool keydown "$1" sleep 0.1 keyup "$1"
    sleep 0.3
}

root_shot() { xwd -root -silent | /usr/bin/convert xwd:- "$1"; }

# blocks FILE: the picture in FILE is the game's 640 x 480 picture in whole blocks, each one
# colour (sampled down to 640 x 480 and up again it is unchanged), and not a flat fill.
blocks() {
    local w h ae colours
    read -r w h < <(/usr/bin/convert "$1" -format '%w %h' info:)
    ae="$(/usr/bin/convert "$1" \( +clone -sample 640x480! -sample "${w}x${h}!" \) \
        -metric AE -compare -format '%[distortion]' info: 2>/dev/null)"
    [[ "$ae" == 0 ]] || return 1
    colours="$(/usr/bin/convert "$1" -format '%k' info:)"
    ((colours > 20))
}

# window_size: "WxH+X+Y" of the game's top-level window.
window_size() {
    xwininfo -root -children 2>/dev/null | awk '/"Hoplark"/ {
        for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+$/) { print $i; exit } }'
}

# until_ok SECONDS COMMAND...: runs the command until it succeeds, failing after SECONDS.
until_ok() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < until)) || return 1
        sleep 0.2
    done
}

# The pointer over the bare screen shows (the check can tell).
[[ "$("${HOPLARK_CURSOR:?}")" == visible* ]] || fail "the pointer over the bare screen is not visible"

# --- the window at each scale ------------------------------------------------------------
window_blocks() { shot "$WORK/window.png" && blocks "$WORK/window.png"; }

# --scale 1 is the plain 640 x 480 window; a forced scale is kept even when the window
# runs off the screen (its picture is then not all on the screen to look at).
for scale in 1 3; do
    start_game "$BIN" --scale "$scale"
    got="$(window_size)"
    want="$((640 * scale))x$((480 * scale))+0+0"
    [[ "$got" == "$want" ]] || fail "--scale $scale: window $got, not $want"
    if ((scale == 1)); then until_ok 10 window_blocks || fail "--scale 1: no picture"; fi
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
done

start_game
[[ "$(window_size)" == 1280x960+0+0 ]] || fail "default window $(window_size), not 1280x960+0+0"
until_ok 10 window_blocks || fail "the default window's picture is not in 2 x 2 blocks"
xdotool mousemove 100 100
screen_before="$(xdpyinfo | grep dimensions)"

# --- full screen and back ----------------------------------------------------------------
# Options, then up from "Sound" to the display item, Enter. Each step waits for the
# window's picture to change before the next key: the menus read the keys once a pass and
# rest 200 ms after each one they act on. A press the game has not acted on within 5 s
# was lost (a machine too busy to run the game's pass while it was held) and is made again.
# (In full screen the window is unmapped and has no picture: an empty one.)
window_hash() { { xwd -id "$WID" -silent 2>/dev/null || true; } | md5sum; }
step() {
    local before
    before="$(window_hash)"
    changed() { [[ "$(window_hash)" != "$before" ]]; }
    for _ in 1 2 3; do
        key "$1"
        until_ok 5 changed && return 0
    done
    fail "$2"
}
step Down "Down did not move the highlight"
step Down "Down did not move the highlight"
step Return "the options screen did not open"
step Up "Up did not move the highlight"

# The whole screen: black all around a 1280 x 960 picture at (320, 60).
full_screen() {
    root_shot "$WORK/root.png" || return 1
    local crop max
    for crop in 320x1080+0+0 320x1080+1600+0 1280x60+320+0 1280x60+320+1020; do
        max="$(/usr/bin/convert "$WORK/root.png" -crop "$crop" +repage -format '%[max]' info:)"
        [[ "$max" == 0 ]] || return 1
    done
    /usr/bin/convert "$WORK/root.png" -crop 1280x960+320+60 +repage "$WORK/picture.png" &&
        blocks "$WORK/picture.png"
}
step Return "Enter on the display item did nothing"
until_ok 15 full_screen || fail "no picture centred on a black screen after choosing full screen"
[[ "$(xdpyinfo | grep dimensions)" == "$screen_before" ]] ||
    fail "the X screen changed: $screen_before -> $(xdpyinfo | grep dimensions)"
kill -0 "$GAME_PID" || fail "the game ended in full screen"
xdotool mousemove 5 5 # over the black border, if the pointer could go there
[[ "$("$HOPLARK_CURSOR")" == hidden ]] || fail "the pointer shows in full screen: $("$HOPLARK_CURSOR")"

# Enter on the same item: the scaled window again, and the black screen gone.
windowed() { [[ "$(window_size)" == 1280x960+0+0 ]] && ! full_screen; }
step Return "Enter on the display item in full screen did nothing"
until_ok 15 windowed || fail "not back to the 1280 x 960 window: $(window_size)"
until_ok 10 window_blocks || fail "the window's picture is not in 2 x 2 blocks after full screen"
[[ "$(xdpyinfo | grep dimensions)" == "$screen_before" ]] || fail "the X screen changed"

# The menus still answer: Back, then Up from "1 Player" to Exit, which ends the game with
# status 0.
step Up "Up did not move the highlight after full screen"
step Return "Back did not return to the main menu"
step Up "Up did not move the highlight to Exit"
gone() { ! kill -0 "$GAME_PID" 2>/dev/null; }
for _ in 1 2 3; do
    key Return
    until_ok 5 gone && break
done
wait_exit 15
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Exit"
echo "ok"
