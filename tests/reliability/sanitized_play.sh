#!/bin/bash
# Plays a sanitizer build of the real game in the private X server: two-player matches
# one after another with random keys held and released for both players (and P, which
# pauses a match and lets it go on, its timers taken out and put back), the options
# screen's sound switched off and on, Help and Credits visited, then Exit. The game must
# leave with status 0 through Exit and without a single sanitizer report.
#
#   sanitized_play.sh thread    the ThreadSanitizer build (HOPLARK_TSAN_BUILD)
#   sanitized_play.sh address   the AddressSanitizer + UBSan + LeakSanitizer build
#                               (HOPLARK_ASAN_BUILD)
# HOPLARK_PLAY_SECONDS sets how long it plays (default 75).
kind="${1:?thread or address}"
case "$kind" in
thread) dir="${HOPLARK_TSAN_BUILD:-}" ;;
address) dir="${HOPLARK_ASAN_BUILD:-}" ;;
*) echo "usage: sanitized_play.sh thread|address" >&2; exit 2 ;;
esac
if [[ -z "$dir" || -z "${HOPLARK_TEST_DISPLAY:-}" ]]; then
    echo "skipped: needs the $kind sanitizer build and a display (run through scripts/test)"
    exit 77
fi
export HOPLARK_BIN="$dir/hoplark"
source "${HOPLARK_E2E_LIB:?}" || exit 1
source "$(dirname "${HOPLARK_E2E_LIB}")/session_bus.sh"
trap 'bus_stop; cleanup' EXIT

# A session bus with a screen saver service, as on a player's desktop: the game's idle
# inhibitor and SDL's own connection to the bus run under the sanitizer too. (With no bus
# at all, libdbus tries to launch one for SDL and leaks a buffer of its own when it can't.)
bus_start
saver_start "$WORK/saver-calls"
export DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS"

if [[ "$kind" == thread ]]; then
    export TSAN_OPTIONS="halt_on_error=0 exitcode=66 log_path=$WORK/report"
else
    # The slow unwinder sees through Allegro's frames, so that leak reports name their
    # callers and the suppression of the sound driver's cache (lsan.supp) can match.
    export ASAN_OPTIONS="log_path=$WORK/report:exitcode=66:detect_leaks=1:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="log_path=$WORK/report:halt_on_error=1:print_stacktrace=1"
fi

reports() {
    if compgen -G "$WORK/report*" >/dev/null; then
        echo "sanitizer reports:" >&2
        cat "$WORK"/report* >&2
        return 0
    fi
    return 1
}
alive() {
    kill -0 "$GAME_PID" 2>/dev/null && return 0
    reports || true
    fail "the game ended during $1"
}

# Keys are drawn by rnd from a seed that the log shows (HOPLARK_PLAY_SEED).
play_seed="${HOPLARK_PLAY_SEED:-$$}"
RANDOM="$play_seed"
echo "keys drawn from seed $play_seed"


start_game
seconds="${HOPLARK_PLAY_SECONDS:-75}"
start=$SECONDS
matches=0
keys=(Left Right Up a d w p) # p pauses the match and lets it go on

while ((SECONDS - start < seconds)); do
    # The main menu, "1 Player" highlighted. Every other match: the options screen
    # ("Options" opens with the sound item highlighted), sound off, sound on, Back.
    if ((matches % 2 == 0)); then
        choose 3 options
        wait_until 10 sound_item_is On || { alive "the options screen"; fail "no Sound On"; }
        cp "$WORK/screen.png" "$WORK/sound-on.png"
        press Return 0.06
        wait_until 10 sound_item_is Off || { alive "the options screen"; fail "the sound did not switch off"; }
        press_until_shows Return "$WORK/sound-on.png" || { alive "the options screen"; fail "the sound did not switch on"; }
        choose 6 main # Back
        alive "the options screen"
    fi
    if ((matches % 3 == 1)); then
        # Help (item 4) and Back
        choose 4 help
        choose 6 main # Back
        alive "the help screen"
    fi
    wait_until 10 on_main_menu || { alive "the menus"; fail "the main menu is not back with 1 Player highlighted"; }

    # "2 Players", then random keys held and released for both players.
    choose 2 played
    mash $((3 + $(rnd 8))) "${keys[@]}"
    alive "a match"

    # Escape ends the match if both characters still live; Enter leaves the game-over
    # screen for the next match's menu.
    leave_match
    alive "the game-over screen"
    matches=$((matches + 1))
done

# Up from "1 Player" highlights "Exit".
menu_to 6 Up || fail "Up did not highlight Exit"
press_exit
# (waited for here rather than in a command substitution, whose subshell cannot collect
# the game's exit status)
for _ in $(seq 600); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within 60 s of Exit"
wait "$GAME_PID" && status=0 || status=$?
GAME_PID=""
if reports; then fail "$kind sanitizer reported faults in $matches matches"; fi
[[ "$status" == 0 ]] || fail "the game left with status $status after Exit"
inhibits="$(grep -c '^Inhibit' "$WORK/saver-calls" || true)"
uninhibits="$(grep -c '^UnInhibit' "$WORK/saver-calls" || true)"
((inhibits > 0 && inhibits == uninhibits)) ||
    fail "the screen saver service got $inhibits Inhibit and $uninhibits UnInhibit calls"
echo "$matches matches in $((SECONDS - start)) s under the $kind sanitizer: no report, Exit status 0"
