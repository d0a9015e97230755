#!/bin/bash
# The bundles' licence file (cmake/licences.cmake), made both ways a build makes it (the
# command, and hoplark_licence_file() in a small CMake project): every licence in full (the
# game's MIT, the patch set's GPL-2+ with the freepats exception, the GPL's own text byte
# for byte, the fonts' OFL 1.1), where the instruments' source is, nothing left that points
# to Debian's /usr/share/common-licenses, every line of packaging/copyright kept, the line
# ends asked for; and the stops when the GPL's text or the copyright file's GPL pointer is
# missing or cut short. Needs no Wine: ctest runs it as packaging.licences.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cmake="${CMAKE:-cmake}"
gpl=/usr/share/common-licenses/GPL-2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
licences() { "$cmake" "$@" -P "$root/cmake/licences.cmake"; }
# says FILE WORDS: CMake's message in FILE holds WORDS (CMake wraps its messages' lines).
says() { tr -s '\n ' '  ' <"$1" | grep -qF -e "$2"; }

licences -DOUT="$work/lf.txt"
licences -DOUT="$work/crlf.txt" -DCRLF=ON
f="$work/lf.txt"

# --- what it holds -----------------------------------------------------------------------

# Each row: what | a line the file must hold, whole (leading blanks aside).
version="$(dpkg-query -W -f='${Version}' freepats)"
rows=(
    "the MIT grant|Permission is hereby granted, free of charge, to any person obtaining a copy"
    "the MIT condition|The above copyright notice and this permission notice shall be included in all"
    "the MIT disclaimer's end|SOFTWARE."
    "the game's copyright|Copyright: 2026 Brennix"
    "the patches' copyright|Copyright: 2004 Free Software Foundation"
    "the GPL-2+ grant|of the License, or (at your option) any later version."
    "the freepats exception|As a special exception, if you create a composition which uses"
    "the exception's end|delete this exception statement from your version."
    "the GPL's title|GNU GENERAL PUBLIC LICENSE"
    "the GPL's version|Version 2, June 1991"
    "the GPL's terms|TERMS AND CONDITIONS FOR COPYING, DISTRIBUTION AND MODIFICATION"
    "the GPL's last section heading|NO WARRANTY"
    "the GPL's end of terms|END OF TERMS AND CONDITIONS"
    "the OFL's title|SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"
    "the fonts' copyright|2008-2017 Johan Aakerlund <aajohan@gmail.com>"
    "the reserved font name|Reserved Font Name \"Comfortaa\"."
    "the OFL's conditions|PERMISSION & CONDITIONS"
    "the OFL's condition 1|1) Neither the Font Software nor any of its individual components,"
    "the OFL's condition 2|2) Original or Modified Versions of the Font Software may be bundled,"
    "the OFL's condition 3|3) No Modified Version of the Font Software may use the Reserved Font"
    "the OFL's condition 4|4) The name(s) of the Copyright Holder(s) or the Author(s) of the Font"
    "the OFL's condition 5|5) The Font Software, modified or unmodified, in part or in whole,"
    "the OFL's termination|This license becomes null and void if any of the above conditions are"
    "the OFL's disclaimer's end|OTHER DEALINGS IN THE FONT SOFTWARE."
    "freepats upstream|- freepats upstream: https://freepats.zenvoid.org/SoundSets/general-midi.html"
    "Debian's freepats source|https://snapshot.debian.org/package/freepats/$version/"
    "the GPL's place in the file|The complete text of the GNU General Public License version 2 is part 2 of"
)
for row in "${rows[@]}"; do
    grep -qxF -e "${row#*|}" <(sed 's/^[ \t]*//' "$f") ||
        fail "the file lacks ${row%%|*}: \"${row#*|}\""
done
! grep -n 'common-licenses' "$f" || fail "the file still points to /usr/share/common-licenses"
! grep -n '@[A-Z0-9_]*@' "$f" || fail "a placeholder of the template was left"

# The GPL's text, whole, is part 2 (its heading and a blank line, then the text).
sed -n '/^Part 2: GNU General Public License, version 2$/,$p' "$f" | tail -n +4 >"$work/part2"
cmp "$work/part2" "$gpl" || fail "part 2 is not the GPL's text as $gpl has it"

# Every line of packaging/copyright is in part 1, in its order: all but Debian's " ." lines
# (empty lines here) and the two lines pointing to common-licenses.
sed -n '/^Part 1: /,/^Part 2: /p' "$f" | sed '1,3d;$d' | grep -v '^$' >"$work/part1"
grep -v -x ' \.' "$root/packaging/copyright" | grep -v -x '' |
    grep -v -e 'On Debian systems, the complete text' -e 'common-licenses/GPL-2' >"$work/want"
grep -v -e 'The complete text of the GNU General Public License version 2 is part 2' \
    -e '^ this file\.$' "$work/part1" >"$work/got"
diff "$work/want" "$work/got" >&2 || fail "part 1 lost or changed lines of packaging/copyright"

# --- line ends ---------------------------------------------------------------------------

! grep -q $'\r' "$f" || fail "the LF file has a CR"
[[ "$(grep -c -v $'\r$' "$work/crlf.txt" || true)" == 0 ]] || fail "the CRLF file has a line without CR"
cmp <(tr -d '\r' <"$work/crlf.txt") "$f" || fail "the CRLF file says something else than the LF one"
# (Plain ASCII: a text file without a byte order mark may be read in another code page,
# by makensis for the licence page or by an editor.)
! LC_ALL=C grep -n $'[^\t -~]' "$f" || fail "a character other than printable ASCII or a tab"

# --- the CMake function, as the Windows build calls it ----------------------------------

# project DIR [-D...]: configures and builds a project that makes DIR/build/COPYING.txt
# with hoplark_licence_file(... CRLF).
project() {
    local dir="$1"
    shift
    mkdir -p "$dir"
    cat >"$dir/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(licences NONE)
include($root/cmake/licences.cmake)
hoplark_licence_file(\${CMAKE_BINARY_DIR}/COPYING.txt CRLF)
add_custom_target(licences ALL DEPENDS \${CMAKE_BINARY_DIR}/COPYING.txt)
EOF
    "$cmake" -S "$dir" -B "$dir/build" "$@" >"$dir/log" 2>&1 &&
        "$cmake" --build "$dir/build" >>"$dir/log" 2>&1
}
project "$work/fn" || fail "the function's project failed: $(cat "$work/fn/log")"
cmp "$work/fn/build/COPYING.txt" "$work/crlf.txt" || fail "the function wrote another file than the command"

# --- the stops ---------------------------------------------------------------------------

head -n 100 "$gpl" >"$work/gpl-cut"
grep -v -e 'On Debian systems' -e 'common-licenses/GPL-2' "$root/packaging/copyright" >"$work/no-pointer"
sed 's|^ from Debian.s freepats\.$|&\n See /usr/share/common-licenses/GPL-2 for its licence.|' \
    "$root/packaging/copyright" >"$work/two-pointers"
# Each row: what | the arguments | words the message must hold.
stops=(
    "no GPL|-DHOPLARK_GPL2=$work/none|$work/none is missing"
    "a GPL cut short|-DHOPLARK_GPL2=$work/gpl-cut|is not the whole GNU General Public License"
    "no pointer to replace|-DHOPLARK_COPYRIGHT=$work/no-pointer|no longer ends the freepats licence"
    "a second pointer|-DHOPLARK_COPYRIGHT=$work/two-pointers|in more places than the freepats licence"
)
for row in "${stops[@]}"; do
    IFS='|' read -r what arg words <<<"$row"
    rm -f "$work/out.txt"
    status=0
    licences -DOUT="$work/out.txt" "$arg" 2>"$work/err" || status=$?
    [[ "$status" != 0 ]] || fail "$what: the command did not stop"
    says "$work/err" "$words" || fail "$what: the message lacks \"$words\": $(cat "$work/err")"
    [[ ! -e "$work/out.txt" ]] || fail "$what: a file was written all the same"
done
# A missing GPL stops the configure step already, before anything is built.
! project "$work/fn-nogpl" -DHOPLARK_GPL2="$work/none" || fail "the function's project built without the GPL"
says "$work/fn-nogpl/log" "$work/none is missing" || fail "configuring without the GPL: $(cat "$work/fn-nogpl/log")"
[[ ! -e "$work/fn-nogpl/build/build.ninja" && ! -e "$work/fn-nogpl/build/Makefile" ]] ||
    fail "configuring without the GPL went on to write the build files"
echo "licences: ${#rows[@]} texts, line ends, the function and ${#stops[@]} stops checked" >&2
