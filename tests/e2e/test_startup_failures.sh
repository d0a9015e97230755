#!/bin/bash
# Start-up failures end the program with one clear line on stderr and status 1, never
# with a signal: no X display, and an executable whose attached data is missing,
# truncated or altered.
source "${HOPLARK_E2E_LIB:?}" || exit 1

expect_failure() { # name, pattern, command...
    local name="$1" pattern="$2" status
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err" </dev/null && status=0 || status=$?
    [[ "$status" == 1 ]] || fail "$name: exit status $status, expected 1 ($(cat "$WORK/err"))"
    grep -qi -- "$pattern" "$WORK/err" || fail "$name: stderr lacks '$pattern': $(cat "$WORK/err")"
}

expect_failure "no DISPLAY" "no X display" env -u DISPLAY "$BIN"
expect_failure "bad DISPLAY" "could not be opened" env DISPLAY=:999 "$BIN"

size=$(stat -c %s "$BIN")
damaged() { # name, then a command that damages "$WORK/game"
    local name="$1"
    shift
    cp "$BIN" "$WORK/game"
    "$@"
    expect_failure "$name" "data is missing or damaged" timeout 20 "$WORK/game"
}
flip() { # offset from the end: inverts one byte
    local off=$((size - $1))
    printf "$(printf '\\x%02x' $((0xff ^ $(od -An -tu1 -j"$off" -N1 "$WORK/game"))))" |
        dd of="$WORK/game" bs=1 seek="$off" conv=notrunc status=none
}

damaged "stripped" exedat -d "$WORK/game" >/dev/null
damaged "truncated by 1000" truncate -s $((size - 1000)) "$WORK/game"
damaged "truncated by 4" truncate -s $((size - 4)) "$WORK/game"
damaged "byte flipped in the payload" flip 20000
damaged "byte flipped near the trailer" flip 12
damaged "trailer flipped" flip 3
echo "ok"
