#!/bin/bash
# What hoplark-<version>-web.zip holds (a web game site takes it as it is):
#
#   tests/web/zip.sh BUILD_WEB
#
# index.html, the program, the archive and the licences at the zip's top (no folder above
# them), every tune of BUILD_WEB/tunes under tunes/, every file of the page the same
# bytes as the build folder's own, which the page's tests play, and COPYING.txt with the
# WEB set of the code built into the page, each library with its version and notices
# (tests/packaging/licence_sets.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: zip.sh BUILD_WEB}" && pwd)"
zip="$(ls "$build"/hoplark-*-web.zip)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

unzip -Z1 "$zip" >"$work/names"
for want in index.html hoplark.js hoplark.wasm hoplark.data LICENSE.txt COPYING.txt; do
    grep -qx "$want" "$work/names" || fail "$(basename "$zip") has no $want at its top"
done
tunes=("$build"/tunes/*)
[[ -e "${tunes[0]}" ]] || fail "$build/tunes has no tunes"
for t in "${tunes[@]}"; do
    grep -qx "tunes/$(basename "$t")" "$work/names" || fail "$(basename "$zip") has no tunes/$(basename "$t")"
done
unzip -q "$zip" -d "$work/unpacked"
source "$here/../packaging/licence_sets.sh"
built_in_check "$work/unpacked/COPYING.txt" WEB || fail "COPYING.txt in the zip does not carry the WEB set of what the page holds"
while read -r name; do
    case "$name" in
    */ | LICENSE.txt | COPYING.txt) continue ;;
    esac
    cmp -s "$work/unpacked/$name" "$build/$name" || fail "$name in the zip is not the build's"
done <"$work/names"
echo "1 passed, 0 failed"
