# menu_rows.sh: the menus' highlight read off the game's window, and the walk to a row,
# shared by the end-to-end tests (tests/e2e/lib.sh) and the Windows tests
# (tests/windows/tests.sh). The file that sources it gives WORK, shot FILE, press KEY
# SECONDS and wait_until SECONDS COMMAND...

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
