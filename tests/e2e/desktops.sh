# desktops.sh: desktops as players have them, for the end-to-end tests: a window manager
# (openbox) and a Wayland compositor (weston, running X programs through Xwayland), each
# started on the test's own X server and stopped by the test. Sourced after lib.sh, not run.
#
#   openbox_start        starts openbox on $DISPLAY and waits until it manages the screen
#                        (wmctrl can talk to it). Sets OPENBOX_PID.
#   weston_start WxH [N] starts weston with its X11 backend nested in $DISPLAY (N outputs,
#                        1 unless given, of W x H each; or, given W1xH1,W2xH2,..., one
#                        output of each size; in windows side by side from 0,0
#                        there, as weston lays its outputs out, so keys and clicks sent to
#                        $DISPLAY reach the compositor where they land, and a look at
#                        $DISPLAY's root sees all of them), with Xwayland, in a private
#                        runtime directory. Waits until Xwayland listens and sets WESTON_PID
#                        and XWAYLAND_DISPLAY (":M", where X programs run under weston).
#                        $DISPLAY's screen must reach past the outputs, right or below:
#                        screen_point parks the pointer there.
#   desktops_stop        stops whatever of the two runs, and waits for it. Safe in an EXIT
#                        trap set before either starts.
#
# Looks and input for a game on these desktops:
#   screen_press KEY [s] a key pressed on the player's screen (the X server weston was
#                        started on), which weston passes on to the window in focus; a test
#                        under weston makes it its `press`, and lib.sh's menu_to and choose
#                        then type through the compositor too
#   screen_point X Y     the pointer moved there on the player's screen. weston follows
#                        that screen's pointer by its motion from where it last entered
#                        weston's windows, and its own pointer stops at the edges, so the
#                        two drift apart; the pointer goes off weston's windows first and
#                        enters again at X Y, where weston takes its place afresh.
#   screen_click X Y     a click there
#   options_open         from the main menu with Options highlighted: Enter until the options
#                        screen shows (screen_is), its sound item, row 4, highlighted;
#                        status 1 if not
#   window_box WID       X Y W H of a window, on the X server of $DISPLAY; nothing if there is
#                        no such window (any more)
#   blocks FILE          FILE, the game's picture at some scale, is whole blocks of one
#                        colour each (640 x 480 of them), and not a flat fill
#   black_around FILE CROP...
#                        each CROP ("WxH+X+Y") of FILE is black

OPENBOX_PID=""
WESTON_PID=""
WESTON_RUNTIME=""
WESTON_SCREEN=""
WESTON_OFF="" # "X Y" of a pixel of $WESTON_SCREEN outside weston's windows
XWAYLAND_DISPLAY=""

# The X server refuses connections for a moment while it starts afresh (its last client,
# the game of the step before, just left): an openbox that ended before it managed the
# screen is started again, up to 5 times, as lib.sh's start_game does with the game.
# openbox names itself on the screen a moment before it handles requests, and a request
# made in that moment can wait, unhandled, until the next one comes: a game's window then
# stays unmapped and the game waits for it for ever (seen about 1 start in 40, and a
# message to openbox then brought the game's menu at once). So openbox counts as started
# once it has answered a request: it is asked, again each tenth of a second, to show the
# desktop, and then to stop.
openbox_start() {
    local try
    wm_up() { wmctrl -m 2>/dev/null | grep -q '^Name: Openbox'; }
    showing_desktop() {
        wmctrl -k "$1" 2>/dev/null
        wmctrl -m 2>/dev/null | grep -qi "showing the desktop.* mode: $1"
    }
    for try in 1 2 3 4 5; do
        openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        OPENBOX_PID=$!
        if GAME_PID="$OPENBOX_PID" wait_until 20 wm_up; then
            GAME_PID="$OPENBOX_PID" wait_until 10 showing_desktop on &&
                GAME_PID="$OPENBOX_PID" wait_until 10 showing_desktop off && return 0
            fail "openbox did not answer a request to show the desktop"
        fi
        kill -0 "$OPENBOX_PID" 2>/dev/null && break
        wait "$OPENBOX_PID" 2>/dev/null || true
        OPENBOX_PID=""
        sleep 0.2
    done
    fail "openbox did not start: $(cat "$WORK/openbox.log")"
}

weston_start() {
    WESTON_SCREEN="$DISPLAY"
    local sizes=() n="${2:-1}" i sw sh total=0 tallest=0
    if [[ "$1" == *,* ]]; then
        IFS=, read -r -a sizes <<<"$1"
        n="${#sizes[@]}"
    else
        for ((i = 0; i < n; i++)); do sizes+=("$1"); done
    fi
    for i in "${sizes[@]}"; do
        total=$((total + ${i%x*}))
        ((${i#*x} > tallest)) && tallest="${i#*x}"
    done
    read -r sw sh < <(xdotool getdisplaygeometry)
    ((sw > total || sh > tallest)) ||
        fail "weston_start: the screen ($sw x $sh) has no room beside weston's outputs"
    WESTON_OFF="$((sw - 1)) $((sh - 1))"
    WESTON_RUNTIME="$(mktemp -d)"
    chmod 700 "$WESTON_RUNTIME"
    # The X11 backend's outputs X1, X2, ... with their own sizes.
    for ((i = 0; i < n; i++)); do
        printf '[output]\nname=X%d\nmode=%s\n' $((i + 1)) "${sizes[i]}"
    done >"$WESTON_RUNTIME/weston.ini"
    # A weston that ended before its Xwayland listened (it found no display while the X
    # server started afresh, as openbox_start says) is started again, up to 5 times.
    xwayland_up() { grep -q 'xserver listening on display :' "$WORK/weston.log" 2>/dev/null; }
    local try
    for try in 1 2 3 4 5; do
        rm -f "$WORK/weston.log"
        XDG_RUNTIME_DIR="$WESTON_RUNTIME" weston --backend=x11-backend.so --xwayland \
            --socket=hoplark-test --config="$WESTON_RUNTIME/weston.ini" --output-count="$n" \
            --idle-time=0 --log="$WORK/weston.log" >/dev/null 2>&1 &
        WESTON_PID=$!
        GAME_PID="$WESTON_PID" wait_until 30 xwayland_up && break
        kill -0 "$WESTON_PID" 2>/dev/null || ((try == 5)) ||
            { wait "$WESTON_PID" 2>/dev/null || true; sleep 0.2; continue; }
        fail "weston's Xwayland did not start: $(cat "$WORK/weston.log" 2>/dev/null)"
    done
    XWAYLAND_DISPLAY="$(grep -o 'xserver listening on display :[0-9]*' "$WORK/weston.log" |
        head -n1 | grep -o ':[0-9]*$')"
    # weston opens every output's window at 0,0: each goes right of the ones before it.
    local id x="${sizes[0]%x*}"
    output_window() {
        id="$(xwininfo -root -children 2>/dev/null |
            awk -v name="\"Weston Compositor - X$((i + 1))\":" '$2 " " $3 " " $4 " " $5 == name {print $1}')"
        [[ -n "$id" ]]
    }
    for ((i = 1; i < n; i++)); do
        GAME_PID="$WESTON_PID" wait_until 10 output_window || fail "no window for weston's output $i"
        xdotool windowmove "$id" "$x" 0
        x=$((x + ${sizes[i]%x*}))
    done
}

desktops_stop() {
    local pid
    for pid in "$OPENBOX_PID" "$WESTON_PID"; do
        [[ -n "$pid" ]] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    OPENBOX_PID="" WESTON_PID=""
    [[ -n "$WESTON_RUNTIME" ]] && rm -rf "$WESTON_RUNTIME"
    WESTON_RUNTIME=""
}

screen_press() {
    DISPLAY="$WESTON_SCREEN" xdotool keydown "$1" sleep "${2:-0.1}" keyup "$1" 2>/dev/null || true
}
screen_point() {
    DISPLAY="$WESTON_SCREEN" xdotool mousemove "${WESTON_OFF% *}" "${WESTON_OFF#* }" \
        mousemove "$1" "$2"
}
screen_click() { screen_point "$1" "$2" && DISPLAY="$WESTON_SCREEN" xdotool click 1; }

options_open() {
    local _
    for _ in 1 2 3; do
        press Return
        wait_until 4 eval 'screen_is options && row_is 4' && return 0
    done
    return 1
}

window_box() {
    [[ -n "$1" ]] || return 1 # (given no window, xwininfo would wait for a click on one)
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {if (w != "") print x, y, w, h}'
}

blocks() {
    local w h ae
    read -r w h < <(/usr/bin/convert "$1" -format '%w %h' info:)
    ae="$(/usr/bin/convert "$1" \( +clone -sample 640x480! -sample "${w}x${h}!" \) \
        -metric AE -compare -format '%[distortion]' info: 2>/dev/null)"
    [[ "$ae" == 0 ]] && (($(/usr/bin/convert "$1" -format '%k' info:) > 20))
}

black_around() {
    local file="$1" crop
    shift
    for crop in "$@"; do
        [[ "$(/usr/bin/convert "$file" -crop "$crop" +repage -format '%[max]' info:)" == 0 ]] ||
            return 1
    done
}
