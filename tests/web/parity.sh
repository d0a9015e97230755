#!/bin/bash
# The same matches on hoplark-sim.js under node and on the Linux hoplark-sim:
#
#   tests/web/parity.sh NATIVE_SIM WEB_SIM_JS
#
# Every argument list of tests/parity/cases.txt and tests/web/parity-cases.txt runs on
# both, each in a folder of its own holding the key scripts; stdout, stderr, the exit
# status and every file written (traces, BMP and PNG shots) must be the same bytes, and
# the same files must be written. Prints the first difference of each list that differs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
native="$(realpath "${1:?usage: parity.sh NATIVE_SIM WEB_SIM_JS}")"
web="$(realpath "${2:?usage: parity.sh NATIVE_SIM WEB_SIM_JS}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run SIDE N ARGS...: one argument list in $work/N/SIDE.
run() {
    local side="$1" dir="$work/$2/$1"
    shift 2
    mkdir -p "$dir"
    cp "$root"/tests/parity/{keys.txt,bad.txt,pause.keys} "$dir/"
    cp "$root/packaging/screenshot.keys" "$dir/match.keys"
    local status=0
    if [[ "$side" == native ]]; then
        (cd "$dir" && "$native" "$@" >stdout 2>stderr) || status=$?
    else
        (cd "$dir" && node "$web" "$@" >stdout 2>stderr) || status=$?
    fi
    echo "$status" >"$dir/status"
}

n=0
failed=0
while read -r line; do
    line="${line%%#*}"
    [[ -z "${line// /}" ]] && continue
    n=$((n + 1))
    read -ra args <<<"$line"
    run native "$n" "${args[@]}"
    run web "$n" "${args[@]}"
    a="$work/$n/native" b="$work/$n/web"
    # A list that the Linux build answers with nothing at all proves nothing.
    if [[ ! -s "$a/stdout" && ! -s "$a/stderr" ]]; then
        echo "FAIL: ($line): the Linux simulator printed nothing" >&2
        failed=$((failed + 1))
        continue
    fi
    why=""
    if [[ "$(ls "$a")" != "$(ls "$b")" ]]; then
        why="the files written differ: $(diff <(ls "$a") <(ls "$b") | grep '^[<>]' | tr '\n' ' ' || true)"
    else
        for f in "$a"/*; do
            f="$(basename "$f")"
            if ! cmp -s "$a/$f" "$b/$f"; then
                why="$f differs: $(cmp "$a/$f" "$b/$f" 2>&1 | head -n1 || true)"
                case "$f" in
                *.png | *.bmp) ;;
                *) why+=$'\n'"$(diff "$a/$f" "$b/$f" | head -n 6 || true)" ;;
                esac
                break
            fi
        done
    fi
    if [[ -n "$why" ]]; then
        echo "FAIL: ($line): $why" >&2
        failed=$((failed + 1))
    fi
done < <(cat "$root/tests/parity/cases.txt" "$here/parity-cases.txt")

echo "$((n - failed)) passed, $failed failed"
((failed == 0))
