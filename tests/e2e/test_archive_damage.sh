#!/bin/bash
# A damaged copy of the game refuses to start: truncated at many places, bytes inverted
# across the attached archive and its trailer, ranges zeroed, a byte inserted or removed,
# the archive stripped or replaced, the trailer's length field wrong. Every copy must end
# with the "data is missing or damaged" line and status 1: never a signal, never a
# hang, never a window. Run on this build's game and, when scripts/test built it, on the
# AddressSanitizer build's game too (which also catches a read past a buffer).
source "${HOPLARK_E2E_LIB:?}" || exit 1

kinds=0

# run_copy NAME: runs the damaged copy, which must refuse to start.
run_copy() {
    local name="$1" status
    timeout -s KILL 30 "$WORK/game" >"$WORK/out" 2>"$WORK/err" </dev/null && status=0 || status=$?
    [[ "$status" != 137 ]] || fail "$name: still running after 30 s"
    [[ "$status" == 1 ]] || fail "$name: exit status $status, expected 1: $(head -c 3000 "$WORK/err")"
    grep -q "data is missing or damaged" "$WORK/err" ||
        fail "$name: stderr lacks the message: $(head -c 3000 "$WORK/err")"
    if [[ -n "${ASAN_OPTIONS:-}" ]]; then
        ! ls "$WORK"/asan.* >/dev/null 2>&1 || fail "$name: sanitizer report: $(cat "$WORK"/asan.*)"
    fi
    kinds=$((kinds + 1))
}

# Byte surgery on $WORK/game; offsets count from the start of the file.
byte_at() { od -An -tu1 -j"$1" -N1 "$WORK/game" | tr -d ' '; }
put_byte() { printf "$(printf '\\x%02x' "$2")" | dd of="$WORK/game" bs=1 seek="$1" conv=notrunc status=none; }
flip_at() { put_byte "$1" $((0xff ^ $(byte_at "$1"))); }
zero_range() { dd if=/dev/zero of="$WORK/game" bs=1 seek="$1" count="$2" conv=notrunc status=none; }
put_u32() { # offset, value: big-endian, as the trailer stores the length
    local i
    for i in 0 1 2 3; do put_byte $(($1 + i)) $((($2 >> (24 - 8 * i)) & 0xff)); done
}

# check_binary GAME: every kind of damage to a copy of GAME.
check_binary() {
    local bin="$1" size len p t
    size=$(stat -c %s "$bin")
    len=$(tail -c 4 "$bin" | od -An -tu1 | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    [[ "$(tail -c 8 "$bin" | head -c 4)" == "slh+" && "$len" -gt 1000 && "$len" -lt "$size" ]] ||
        fail "$bin carries no attached archive to damage"
    p=$((size - len)) # first byte of the attached archive
    t=$((size - 8))   # first byte of its trailer: "slh+" and the length
    fresh() { cp "$bin" "$WORK/game"; }

    local cut
    for cut in 1 2 4 5 7 8 9 100 4096 $((len / 2)) $((len - 16)) $((len - 1)) "$len" $((len + 1000)); do
        fresh
        truncate -s $((size - cut)) "$WORK/game"
        run_copy "truncated by $cut bytes"
    done

    local at
    for at in $p $((p + 1)) $((p + 8)) $((p + 100)) $((p + len / 4)) $((p + len / 2)) \
        $((p + 3 * len / 4)) $((t - 1)) $t $((t + 1)) $((t + 2)) $((t + 3)) $((t + 4)) $((t + 5)) \
        $((t + 6)) $((t + 7)); do
        fresh
        flip_at "$at"
        run_copy "byte $((at - p)) of the archive inverted"
    done

    fresh; zero_range "$p" 64; run_copy "first 64 bytes of the archive zeroed"
    fresh; zero_range $((p + len / 2)) 4096; run_copy "4096 bytes zeroed in the middle"
    fresh; zero_range $((t - 1000)) 1000; run_copy "last 1000 bytes before the trailer zeroed"
    fresh; zero_range "$t" 8; run_copy "trailer zeroed"
    fresh; zero_range "$p" "$len"; run_copy "whole archive zeroed"

    local l
    for l in 0 8 $((len - 1)) $((len + 1)) "$size" $((size + 1)) 4294967295; do
        fresh
        put_u32 $((t + 4)) "$l"
        run_copy "length field $l instead of $len"
    done

    fresh; exedat -d "$WORK/game" >/dev/null; run_copy "archive stripped"
    fresh; head -c "$p" "$bin" >"$WORK/game"; tail -c 8 "$bin" >>"$WORK/game"; run_copy "trailer without archive"
    fresh; head -c 16 /dev/urandom >>"$WORK/game"; run_copy "16 bytes after the trailer"
    local mid=$((p + len / 2))
    fresh; { head -c "$mid" "$bin"; printf 'x'; tail -c +$((mid + 1)) "$bin"; } >"$WORK/game"
    run_copy "a byte inserted in the archive"
    fresh; { head -c "$mid" "$bin"; tail -c +$((mid + 2)) "$bin"; } >"$WORK/game"
    run_copy "a byte removed from the archive"
    fresh; exedat -d "$WORK/game" >/dev/null; exedat -c "$WORK/game" "$(dirname "$bin")/patches.dat" >/dev/null
    run_copy "another datafile attached"
}

check_binary "$BIN"
echo "$kinds kinds of damage refused by $BIN"

if [[ -n "${HOPLARK_ASAN_BUILD:-}" ]]; then
    # No leak check: at exit it would symbolise stacks from the damaged executable itself,
    # and the sanitizer's own reader of a cut-short file faults (SIGBUS) and hangs.
    export ASAN_OPTIONS="log_path=$WORK/asan:exitcode=66:detect_leaks=0"
    export UBSAN_OPTIONS="log_path=$WORK/asan:halt_on_error=1:print_stacktrace=1"
    before=$kinds
    check_binary "$HOPLARK_ASAN_BUILD/hoplark"
    echo "$((kinds - before)) kinds of damage refused by the AddressSanitizer build, no report"
fi
echo "ok"
