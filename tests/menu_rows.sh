# menu_rows.sh: the menus' highlight and the screen shown, read off the game's window, and
# the walk to a row, shared by the end-to-end tests (tests/e2e/lib.sh) and the Windows
# tests (tests/windows/tests.sh). The file that sources it gives WORK, shot FILE, press KEY
# SECONDS and wait_until SECONDS COMMAND...
#
# A wait after a key looks for the state the key leads to, known by its own look
# (screen_is), never for "not the picture it was": the highlight moved by the walk to a row
# already differs from a picture taken before the walk, and two screens share row numbers.

# highlighted_row: which menu row the window shows highlighted (drawn in the gold font):
# 1 ... 6 for the rows at y = 130, 180, ..., 380 (main menu items 1-6; on the options
# screen "Windowed"/"Fullscreen" is row 3, the sound item row 4, "Back" row 6); 0 for none.
# (Debian's own python3, as everywhere in the tests: a python3 earlier on the PATH, a
# version manager's shim say, can take a second to start, and the menus are read often.)
highlighted_row() {
    shot "$WORK/hl.png" 2>/dev/null || { echo 0; return; }
    /usr/bin/convert "$WORK/hl.png" -crop 120x300+200+130 +repage -depth 8 rgb:- 2>/dev/null |
        /usr/bin/python3 -c '
import sys
raw = sys.stdin.buffer.read()
best, row = 0, 0
for k in range(6):
    gold = 0
    for y in range(k * 50 + 4, k * 50 + 34):
        line = raw[y * 360:(y + 1) * 360]
        gold += sum(1 for x in range(0, len(line) - 2, 3) if line[x] - line[x + 2] > 60)
    if gold > best:
        best, row = gold, k + 1
print(row if best >= 100 else 0)'
}

# menu_to ROW [KEY [SECONDS]]: presses KEY (Down by default, held SECONDS: 0.06 unless
# told) until ROW is highlighted, watching the highlight after each press: a press a busy
# machine lost is pressed again, one it took twice is followed round the menu. Only a row seen highlighted counts: a look that finds
# none (the window being made again after a mode switch, which xwd cannot read) is taken
# again, never for a move. Fails after 12 presses.
menu_to() {
    local want="$1" key="${2:-Down}" _
    for _ in $(seq 12); do
        wait_until 3 row_shown || true
        [[ "$SHOWN_ROW" == "$want" ]] && return 0
        press "$key" "${3:-0.06}"
        wait_until 3 row_moved_from "$SHOWN_ROW" || true
    done
    return 1
}
# row_shown: a row is highlighted; it is kept in SHOWN_ROW.
row_shown() {
    SHOWN_ROW="$(highlighted_row)"
    [[ "$SHOWN_ROW" != 0 ]]
}
# row_moved_from ROW: another row than ROW is highlighted.
row_moved_from() {
    local now
    now="$(highlighted_row)"
    [[ "$now" != 0 && "$now" != "$1" ]]
}

# ink FILE X Y W H: the rectangle shows something other than the sky (text, an icon, a
# sprite); status 1 when it is all sky, 2 when the picture could not be read.
ink() {
    /usr/bin/convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- 2>/dev/null |
        /usr/bin/python3 -c '
import sys
raw, size = sys.stdin.buffer.read(), int(sys.argv[1]) * int(sys.argv[2]) * 3
if len(raw) != size:
    sys.exit(2)
sky = (16, 48, 24)  # 128, 192, 192 in 5-6-5 bits
sys.exit(0 if any((raw[i] >> 3, raw[i + 1] >> 2, raw[i + 2] >> 3) != sky
                  for i in range(0, size, 3)) else 1)' "$4" "$5"
}
# no_ink FILE X Y W H: the rectangle is all sky (a picture that could not be read is not).
no_ink() {
    local status=0
    ink "$@" || status=$?
    [[ "$status" == 1 ]]
}

# screen_is NAME: the window shows that screen, told by what only it draws (at scale 1;
# the hill and the bush stand at random places below y = 340, so no test looks there):
#   main     the six items' column at x = 200 (rows 1 and 2 inked), nothing left of it;
#   options  rows 1 and 2 empty, the display and sound items at rows 3 and 4, nothing left
#            of them;
#   help     the legend's icons at x = 50 beside rows 1 and 2;
#   credits  the built-in font's lines at x = 10 on y = 130 and 180, no icons;
#   match    the scores' first icon, a red enemy, at the top left (the game-over screen
#            shows it too, over the match's last picture);
#   paused   a paused match: "PAUSED" and the line below it, pixel for pixel at a dozen
#            places in their letters.
# The picture is kept as WORK/screen.png.
screen_is() {
    local f="$WORK/screen.png"
    shot "$f" 2>/dev/null || return 1
    case "$1" in
    main) ink "$f" 200 134 100 30 && ink "$f" 200 184 100 30 && no_ink "$f" 10 130 180 200 ;;
    options)
        no_ink "$f" 190 130 450 86 && ink "$f" 200 234 100 30 && ink "$f" 200 284 100 30 &&
            no_ink "$f" 10 130 180 200 ;;
    help) ink "$f" 50 156 32 20 && ink "$f" 50 206 32 20 ;;
    credits) ink "$f" 10 130 180 8 && ink "$f" 10 180 180 8 && no_ink "$f" 50 156 32 20 ;;
    match)
        /usr/bin/convert "$f" -crop 1x1+22+28 -depth 8 rgb:- 2>/dev/null | od -An -tu1 |
            awk '{exit !(int($1 / 8) == 28 && int($2 / 4) == 17 && int($3 / 8) == 7)}' ;;
    paused) paused_words "$f" ;;
    *) echo "screen_is: no screen $1" >&2; return 2 ;;
    esac
}
# sound_item_is On|Off: the options screen shows "Sound On" or "Sound Off" ("Off" reaches
# past the end of "On", at x = 363).
sound_item_is() {
    screen_is options || return 1
    case "$1" in
    Off) ink "$WORK/screen.png" 363 284 20 30 ;;
    On) no_ink "$WORK/screen.png" 363 284 20 30 ;;
    esac
}
# paused_words FILE: the pause's words at a dozen places in their letters (x y r g b in the
# game's 5-6-5 bits): the highlight font's gold and outline in "PAUSED", the other font's
# white and outline in the line below.
paused_words() {
    /usr/bin/python3 - "$1" <<'PY'
import subprocess, sys
probes = [(259, 209, 255, 247, 148), (366, 210, 255, 243, 140), (325, 215, 255, 219, 74),
          (265, 220, 255, 174, 49), (257, 207, 57, 20, 41), (303, 210, 57, 20, 41),
          (359, 227, 57, 20, 41), (140, 259, 247, 247, 255), (229, 261, 247, 243, 247),
          (331, 264, 231, 235, 239), (138, 257, 24, 28, 41), (152, 268, 24, 28, 41)]
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "640x480+0+0", "+repage",
                      "-depth", "8", "rgb:-"], capture_output=True).stdout
if len(raw) != 640 * 480 * 3:
    sys.exit(1)
for x, y, r, g, b in probes:
    k = (y * 640 + x) * 3
    if (raw[k] >> 3, raw[k + 1] >> 2, raw[k + 2] >> 3) != (r >> 3, g >> 2, b >> 3):
        sys.exit(1)
PY
}
