# tests.sh: the Windows tests' helpers and cases, sourced by run.sh (which sets BUILD,
# HOST, WORK, DISPLAY and WINEPREFIX). Each test_* runs in a subshell of its own: fail
# ends only that test.

# fail WHY: ends the test; the pictures it took are kept in BUILD/test-failures.
fail() {
    echo "FAIL: $*" >&2
    rm -rf "$BUILD/test-failures" && mkdir -p "$BUILD/test-failures"
    cp "$WORK"/*.png "$WORK"/*.log "$WORK"/stderr "$BUILD/test-failures/" 2>/dev/null || true
    xwd -root -silent 2>/dev/null | /usr/bin/convert xwd:- "$BUILD/test-failures/screen.png" 2>/dev/null || true
    exit 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; status 1 when
# SECONDS pass first. Every wait in these tests is on a state, never a fixed sleep.
wait_until() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < until)) || return 1
        sleep 0.2
    done
}

# The pixels of a picture file, as one hash: pictures are compared by what they show.
pixels() { /usr/bin/convert "$1" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }

# --- the simulator -------------------------------------------------------------------

# The same match on both builds: each case is one argument list of tests/parity/cases.txt
# (shared with the web build's parity test), run in a folder of its own holding that
# folder's key scripts (keys.txt, bad.txt) and match.keys (the busy two-player match of
# the screenshot); stdout, stderr's first line, the status and every file written must
# agree (pictures by their pixels).
test_parity() {
    local cases=() line
    while read -r line; do
        line="${line%%#*}"
        [[ -n "${line// /}" ]] && cases+=("$line")
    done <"$root/tests/parity/cases.txt"
    local i=0 c side f
    for c in "${cases[@]}"; do
        i=$((i + 1))
        for side in linux windows; do
            mkdir -p "$WORK/parity/$i/$side"
            cp "$root/tests/parity/keys.txt" "$root/tests/parity/bad.txt" "$WORK/parity/$i/$side/"
            cp "$root/packaging/screenshot.keys" "$WORK/parity/$i/$side/match.keys"
        done
        # shellcheck disable=SC2086
        (cd "$WORK/parity/$i/linux" && { "$HOST/hoplark-sim" $c >stdout 2>stderr; echo $? >status; })
        # shellcheck disable=SC2086
        (cd "$WORK/parity/$i/windows" &&
            { timeout 300 wine "$BUILD/hoplark-sim.exe" $c >stdout 2>stderr; echo $? >status; })
        for side in linux windows; do # the message, without the program's name
            sed -n '1s/^[^:]*: //p' "$WORK/parity/$i/$side/stderr" >"$WORK/parity/$i/$side/message"
            rm "$WORK/parity/$i/$side/stderr"
        done
        [[ -s "$WORK/parity/$i/linux/stdout" || "$(cat "$WORK/parity/$i/linux/status")" == 2 ]] ||
            fail "case $i ($c): the Linux simulator printed nothing"
        for f in "$WORK/parity/$i/linux"/*; do
            f="$(basename "$f")"
            [[ -e "$WORK/parity/$i/windows/$f" ]] || fail "case $i ($c): Windows wrote no $f"
            case "$f" in
            *.png | *.bmp)
                [[ "$(pixels "$WORK/parity/$i/linux/$f")" == "$(pixels "$WORK/parity/$i/windows/$f")" ]] ||
                    fail "case $i ($c): the pictures $f differ" ;;
            *)
                cmp -s "$WORK/parity/$i/linux/$f" "$WORK/parity/$i/windows/$f" || {
                    diff "$WORK/parity/$i/linux/$f" "$WORK/parity/$i/windows/$f" | head -n 6 >&2
                    fail "case $i ($c): $f differs"
                } ;;
            esac
        done
        [[ "$(ls "$WORK/parity/$i/linux")" == "$(ls "$WORK/parity/$i/windows")" ]] ||
            fail "case $i ($c): the files written differ"
    done
    echo "  $i argument lists agree" >&2
}

# --- the game under Wine ---------------------------------------------------------------

# openbox, the window manager the game's close and full-screen requests go through.
openbox_up() {
    wmctrl -m >/dev/null 2>&1
}
start_openbox() {
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    trap 'kill "$OPENBOX_PID" 2>/dev/null || true' EXIT # the test's own subshell
    wait_until 20 openbox_up || fail "openbox did not start"
}

# start_wine_game EXE [argument...]: the game under Wine, its window found (WID) and its
# menu drawn; GAME_PID is wine's process, whose status is the game's.
start_wine_game() {
    local exe="$1"
    shift
    (cd "$(dirname "$exe")" && exec wine "$exe" "$@") >"$WORK/stdout" 2>"$WORK/stderr" &
    GAME_PID=$!
    WID=""
    wait_until 90 find_window || fail "no window titled Hoplark appeared"
    xdotool mousemove --window "$WID" 320 300 click 1 2>/dev/null || true
    wait_until 60 menu_drawn || fail "the menu was not drawn"
}
find_window() {
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early: $(cat "$WORK/stderr")"
    WID="$(xdotool search --onlyvisible --name '^Hoplark$' 2>/dev/null | tail -n1 || true)"
    [[ -n "$WID" ]]
}
# (xwd and xwininfo given no window would wait for a click on one.)
shot() { [[ -n "$WID" ]] && xwd -id "$WID" -silent 2>/dev/null | /usr/bin/convert xwd:- "$1" 2>/dev/null; }
# The colour at (x, y) of a picture, as r,g,b in the game's 16-bit colour space (5, 6 and
# 5 bits: the screen shows 128, 192, 192 as 132, 195, 198).
pixel() {
    /usr/bin/convert "$1" -crop "1x1+$2+$3" -depth 8 rgb:- | od -An -tu1 |
        awk '{print int($1 / 8) "," int($2 / 4) "," int($3 / 8)}'
}
# The menu's sky at (620, 20): 128, 192, 192 in the game.
sky="16,48,24"
menu_drawn() { shot "$WORK/menu.png" && [[ "$(pixel "$WORK/menu.png" 620 20)" == "$sky" ]]; }
# The size of the game's window. Wine may give the window a new X window when its style
# changes (full screen and back), so the window is looked up again first.
window_size() {
    local w
    w="$(xdotool search --onlyvisible --name '^Hoplark$' 2>/dev/null | tail -n1 || true)"
    [[ -n "$w" ]] && WID="$w"
    [[ -n "$WID" ]] && xwininfo -id "$WID" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# The parts of the menu that every start draws alike: the rows of items above the hills,
# and the ground. (The clouds drift above them, and the hill and the bush are placed at
# random on each start.)
menu_part() {
    { /usr/bin/convert "$1" -crop 640x233+0+115 +repage -depth 8 rgb:- &&
        /usr/bin/convert "$1" -crop 640x64+0+416 +repage -depth 8 rgb:-; } | md5sum | cut -c1-32
}

# press KEY [SECONDS]: KEY held for SECONDS in the game's window. The key is let go at the
# X server too: where the window is gone, or no longer in front, before the key goes up
# (Exit ends the game on the press), xdotool sends the release to the window alone, and
# the server would still hold the key down when the next test's game reads the keyboard.
press() {
    xdotool keydown --window "$WID" "$1" sleep "${2:-0.15}" keyup --window "$WID" "$1" \
        2>/dev/null || true
    xdotool keyup "$1" 2>/dev/null || true
}
changed_from() { shot "$WORK/now.png" && [[ "$(pixels "$WORK/now.png")" != "$(pixels "$1")" ]]; }
showing() { shot "$WORK/now.png" && [[ "$(menu_part "$WORK/now.png")" == "$(menu_part "$1")" ]]; }
# The picture stands still for half a second and is not the menu: the game-over screen.
standing_still() {
    shot "$WORK/s1.png" && sleep 0.5 && shot "$WORK/s2.png" &&
        [[ "$(pixels "$WORK/s1.png")" == "$(pixels "$WORK/s2.png")" ]] && ! showing "$WORK/menu.png"
}
# The match's scores are shown: its first icon (a red enemy) at the top left. The picture
# is kept as play1.png.
match_shown() { shot "$WORK/play1.png" && [[ "$(pixel "$WORK/play1.png" 22 28)" == "28,17,7" ]]; }
ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }
# ends_with SECONDS STATUS: the game ends within SECONDS with STATUS.
ends_with() {
    wait_until "$1" ended || fail "the game did not end within $1 s"
    local status=0
    wait "$GAME_PID" || status=$?
    [[ "$status" == "$2" ]] || fail "the game ended with status $status, not $2: $(cat "$WORK/stderr")"
}
# press_until KEY SECONDS COMMAND...: presses KEY until COMMAND succeeds, waiting SECONDS
# after each of at most 3 presses (a press made while Wine remakes or activates the window
# can be lost). For a key whose effect COMMAND can tell apart from a second press's.
press_until() {
    local key="$1" seconds="$2" _
    shift 2
    for _ in 1 2 3; do
        press "$key" 0.1
        wait_until "$seconds" "$@" && return 0
    done
    return 1
}

# The highlighted row and menu_to (tests/menu_rows.sh).
source "$root/tests/menu_rows.sh"
# down_to_row ROW: Down until ROW is highlighted (menu_to).
down_to_row() {
    menu_to "$1" Down 0.08 || fail "the highlight did not reach row $1"
}

test_game() {
    start_openbox
    # The Linux game's menu at scale 1, to compare with.
    "$HOST/hoplark" --scale 1 >/dev/null 2>"$WORK/linux.log" &
    local linux=$!
    wait_until 30 eval 'WID="$(xdotool search --onlyvisible --pid '"$linux"' --name "^Hoplark$" 2>/dev/null | head -n1)"; [[ -n "$WID" ]] && menu_drawn' ||
        fail "the Linux game showed no menu"
    cp "$WORK/menu.png" "$WORK/linux-menu.png"
    kill "$linux"
    wait "$linux" 2>/dev/null || true

    # The window: 640 x 480 at scale 1 on this 1024 x 768 screen (768 less the room kept
    # for panels is under 960), titled Hoplark, its menu as the Linux game draws it.
    start_wine_game "$BUILD/hoplark.exe"
    [[ "$(window_size)" == 640x480 ]] || fail "the window is $(window_size), not 640x480"
    [[ "$(menu_part "$WORK/menu.png")" == "$(menu_part "$WORK/linux-menu.png")" ]] ||
        fail "the menu differs from the Linux game's"
    cp "$WORK/menu.png" "$WORK/main-menu.png"

    # A match: Enter on "1 Player" starts it, held keys play it, P pauses it and lets it go
    # on, Escape ends it, Enter leaves the game-over screen for the menu.
    # (A player left standing falls to the first enemy in under two seconds; walking
    # right, held from the moment Enter goes up, keeps him alive a while. The menu pays
    # no heed to Right.)
    xdotool keydown --window "$WID" Return sleep 0.15 keyup --window "$WID" Return \
        keydown --window "$WID" Right
    wait_until 10 match_shown || fail "Enter did not start a match"
    wait_until 5 changed_from "$WORK/play1.png" || fail "the match does not move"
    # P pauses the match (the pause's words over it) and P lets it go on.
    press p 0.1
    wait_until 10 screen_is paused || fail "P did not pause the match"
    press p 0.1
    wait_until 10 eval '! screen_is paused && changed_from "$WORK/screen.png"' ||
        fail "P did not let the match go on"
    xdotool keyup --window "$WID" Right
    press Escape 0.2
    wait_until 15 standing_still || fail "Escape showed no game-over screen"
    # (A tap: a press still held after the game-over screen's 200 ms rest acts on the
    # menu as well, and starts a match.)
    press Return 0.05
    wait_until 10 showing "$WORK/main-menu.png" || fail "Enter did not bring the menu back"

    # The close button (through the window manager): status 0.
    wmctrl -c Hoplark
    ends_with 30 0

    # Escape on the options screen: the main menu, "1 Player" highlighted (Escape does
    # nothing there, so a second press a lost first one needs is harmless). Then Exit from
    # the menu: status 0.
    start_wine_game "$BUILD/hoplark.exe" --scale 1 --max-fps 60
    down_to_row 3
    press_until Return 5 screen_is options || fail "Enter on Options showed no options screen"
    press_until Escape 5 eval 'screen_is main && row_shown && [[ "$SHOWN_ROW" == 1 ]]' ||
        fail "Escape on the options screen did not bring the main menu with 1 Player highlighted"
    down_to_row 6
    press Return 0.1
    ends_with 30 0

    # The command line.
    wine "$BUILD/hoplark.exe" --help >"$WORK/help" 2>&1 || fail "--help failed"
    grep -q '^usage: hoplark' "$WORK/help" || fail "--help printed: $(head -n2 "$WORK/help")"
    wine "$BUILD/hoplark.exe" --version >"$WORK/version" 2>&1
    # (Windows ends its lines with CR LF.)
    [[ "$(tr -d '\r' <"$WORK/version")" == "hoplark $(sed -n 's/^project(hoplark VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")" ]] ||
        fail "--version printed: $(cat "$WORK/version")"
    local status=0
    wine "$BUILD/hoplark.exe" --bogus >/dev/null 2>"$WORK/bogus" || status=$?
    [[ "$status" == 2 ]] || fail "an unknown option gave status $status, not 2"
    grep -q 'unknown option --bogus' "$WORK/bogus" || fail "an unknown option printed: $(cat "$WORK/bogus")"
}

# Full screen from the options screen covers the screen, the picture centred on black;
# Windowed brings the window back at 640 x 480, and the game draws the options screen in it
# again, "Windowed" highlighted. Twice, and
# the keys still reach the game afterwards (Back takes it to the main menu).
test_full_screen() {
    start_openbox
    start_wine_game "$BUILD/hoplark.exe"
    cp "$WORK/menu.png" "$WORK/main-menu.png"
    down_to_row 3
    press_until Return 5 screen_is options || fail "no options screen"
    local round
    for round in 1 2; do
        down_to_row 3
        shot "$WORK/options.png"
        press_until Return 10 eval '[[ "$(window_size)" == 1024x768 ]]' ||
            fail "full screen ($round) did not cover the screen: $(window_size)"
        wait_until 10 eval 'shot "$WORK/full.png" && [[ "$(pixel "$WORK/full.png" 20 20)" == "0,0,0" ]] && [[ "$(pixel "$WORK/full.png" 812 164)" == "$sky" ]]' ||
            fail "the full-screen picture ($round) is not centred on black"
        press_until Return 8 eval '[[ "$(window_size)" == 640x480 ]]' ||
            fail "Windowed ($round) did not come back: $(window_size)"
        wait_until 10 eval 'screen_is options && row_shown && [[ "$SHOWN_ROW" == 3 ]]' ||
            fail "the options screen was not drawn again after Windowed ($round)"
    done
    down_to_row 6
    press_until Return 5 showing "$WORK/main-menu.png" || fail "Back did not reach the main menu"
}

# The heap forced above 4 GB (tests/windows/high_heap.cpp reserves the low address space
# before anything is allocated): the menu, with its text, is drawn, and the game closes.
test_high_heap() {
    start_openbox
    start_wine_game "$BUILD/tests/hoplark-high-heap.exe" --scale 1
    grep -q 'high heap: a 1 MB block at 0x[1-9a-f][0-9a-f]\{8,\}' "$WORK/stderr" ||
        fail "the heap is not above 4 GB: $(cat "$WORK/stderr")"
    wmctrl -c Hoplark
    ends_with 30 0
}

test_installer() {
    start_openbox
    local setup dir="$WINEPREFIX/drive_c/Program Files/Hoplark"
    local lnk="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hoplark.lnk"
    local key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hoplark'
    setup="$(ls "$BUILD"/hoplark-*-setup-x64.exe)"
    timeout 120 wine "$setup" /S /AllUsers || fail "the installer failed"
    wait_until 60 test -f "$dir/uninstall.exe" || fail "nothing installed in $dir"
    for f in hoplark.exe patches.dat LICENSE.txt COPYING.txt README.txt; do
        [[ -f "$dir/$f" ]] || fail "the installer left out $f"
    done
    cmp -s "$dir/hoplark.exe" "$BUILD/hoplark.exe" || fail "the installed game differs from the build's"
    cmp -s "$dir/COPYING.txt" "$BUILD/packages/COPYING.txt" ||
        fail "the installed COPYING.txt is not the build's licence file"
    wait_until 30 test -f "$lnk" || fail "no Start menu shortcut"
    wine reg query "$key" /v UninstallString >"$WORK/reg" 2>/dev/null || fail "no uninstall entry"
    grep -q 'uninstall.exe' "$WORK/reg" || fail "the uninstall entry names no uninstaller"

    start_wine_game "$dir/hoplark.exe" --scale 1
    wmctrl -c Hoplark
    ends_with 30 0

    timeout 120 wine "$dir/uninstall.exe" /AllUsers /S || fail "the uninstaller failed"
    # The uninstaller copies itself away and finishes in the background.
    wait_until 60 eval '[[ ! -e "$dir" && ! -e "$lnk" ]]' ||
        fail "the uninstaller left $(ls -A "$dir" 2>/dev/null) $( [[ -e "$lnk" ]] && echo "the shortcut")"
    wait_until 30 eval '! wine reg query "$key" >/dev/null 2>&1' || fail "the uninstall entry stayed"
}
