#!/bin/bash
# The frame limit: with --max-fps 60 the main menu rests between its passes, and a second
# of it costs the game well under a quarter of a core, while the menu still answers the
# keys; without the option the menu loop runs flat out. Processor time is the game's
# utime + stime from /proc over a measured stretch of wall time. The flat-out side is
# robust on a busy machine: it is waited for, stretch after stretch, until one shows the
# game using far more than it did with the limit.
source "${HOPLARK_E2E_LIB:?}" || exit 1
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND failed" >&2' ERR

CLK_TCK="$(getconf CLK_TCK)"

# cpu_ticks: the game's user + system time so far, in clock ticks (fields 14 and 15 of
# /proc/PID/stat; the name in parentheses before them may hold spaces).
cpu_ticks() {
    local stat fields
    stat="$(<"/proc/$GAME_PID/stat")"
    read -ra fields <<<"${stat##*) }"
    echo $((fields[11] + fields[12]))
}

# cpu_share SECONDS: sets SHARE to the game's processor time over about SECONDS of wall
# time, in per cent of one core.
cpu_share() {
    local c0 c1 t0 t1
    t0="${EPOCHREALTIME/./}"
    c0="$(cpu_ticks)"
    sleep "$1"
    c1="$(cpu_ticks)"
    t1="${EPOCHREALTIME/./}"
    SHARE=$(((c1 - c0) * 100000000 / CLK_TCK / (t1 - t0)))
}

stop_game() {
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
}

# --- limited ----------------------------------------------------------------------------
start_game "$BIN" --max-fps 60
cpu_share 2
limited="$SHARE"
echo "main menu at --max-fps 60: $limited % of a core"
((limited < 25)) || fail "a second of the main menu at --max-fps 60 cost $limited % of a core"
# Resting, the menu still runs: Down moves the highlight.
press_seen Down || fail "Down changed nothing at --max-fps 60"
stop_game

# --- flat out ---------------------------------------------------------------------------
start_game
want=$((limited * 4 > 20 ? limited * 4 : 20))
flat_out() {
    cpu_share 1
    echo "main menu flat out: $SHARE % of a core"
    ((SHARE >= want))
}
wait_until 30 flat_out || fail "without --max-fps the main menu never took $want % of a core"
stop_game
