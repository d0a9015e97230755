#!/bin/bash
# The bundles' licence file (cmake/licences.cmake), made both ways a build makes it (the
# command, and hoplark_licence_file() in a small CMake project): every licence in full (the
# game's MIT, the patch set's GPL-2+ with the freepats exception, the GPL's own text byte
# for byte, the fonts' OFL 1.1), where the instruments' source is, nothing left that points
# to Debian's /usr/share/common-licenses, every line of packaging/copyright kept, the line
# ends asked for; and the stops when the GPL's text or the copyright file's GPL pointer is
# missing or cut short. Then part 3, the code built into the program, for each set
# (tests/packaging/licence_sets.sh says what each must hold): WINDOWS checked against the
# map of a real MinGW-w64 link, WEB as the web build calls it, the versions from the build
# scripts' .dsc files, the check itself shown to catch a library left out, and the stops
# (a library linked but not in the set or in the set but not linked, a missing prefix,
# .dsc, copyright file, entry or licence text). A set whose Debian packages are not
# installed is skipped, and said so. Needs no Wine: ctest runs it as packaging.licences.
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

# project DIR ARGS [-D...]: configures and builds a project that makes DIR/build/COPYING.txt
# with hoplark_licence_file(... ARGS).
project() {
    local dir="$1" args="$2"
    shift 2
    mkdir -p "$dir"
    cat >"$dir/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(licences NONE)
include($root/cmake/licences.cmake)
hoplark_licence_file(\${CMAKE_BINARY_DIR}/COPYING.txt $args)
add_custom_target(licences ALL DEPENDS \${CMAKE_BINARY_DIR}/COPYING.txt)
EOF
    "$cmake" -S "$dir" -B "$dir/build" "$@" >"$dir/log" 2>&1 &&
        "$cmake" --build "$dir/build" >>"$dir/log" 2>&1
}
project "$work/fn" CRLF || fail "the function's project failed: $(cat "$work/fn/log")"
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
! project "$work/fn-nogpl" CRLF -DHOPLARK_GPL2="$work/none" || fail "the function's project built without the GPL"
says "$work/fn-nogpl/log" "$work/none is missing" || fail "configuring without the GPL: $(cat "$work/fn-nogpl/log")"
[[ ! -e "$work/fn-nogpl/build/build.ninja" && ! -e "$work/fn-nogpl/build/Makefile" ]] ||
    fail "configuring without the GPL went on to write the build files"

# --- part 3: the code built into the program --------------------------------------------

source "$root/tests/packaging/licence_sets.sh"
skipped=()
# installed PACKAGE...: whether Debian has each of them installed.
installed() {
    local p
    for p; do
        [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null)" == "ii "* ]] || return 1
    done
}
version_of() { dpkg-query -W -f='${Version}' "$1"; }
# flat FILE: FILE's lines joined by single blanks (the part's words, however wrapped).
flat() { tr -d '\r' <"$1" | tr -s '\n \t' '   '; }
# common FILE: what every licence file with a part 3 holds: parts 1 and 2 as the file
# without one has them, what part 3 is in the preamble, nothing pointing to
# common-licenses, no placeholder left.
common() {
    local f="$1"
    diff <(tr -d '\r' <"$f" | sed -n '/^Where the instruments/,/^Part 3: /p' | head -n -2) \
        <(sed -n '/^Where the instruments/,$p' "$work/lf.txt") >&2 ||
        fail "$f: parts 1 and 2 are not those of the file without part 3"
    [[ "$(flat "$f")" == *"Part 3 lists the code of other projects built into the program."* ]] ||
        fail "$f: the preamble does not say what part 3 is"
    ! grep -n 'common-licenses' "$f" || fail "$f points to /usr/share/common-licenses"
    ! grep -n '@[A-Z0-9_]*@' "$f" || fail "$f: a placeholder of the templates was left"
}

# The build scripts' cache as they leave it: install prefixes <name>-<version>-<key>, and
# the source packages' .dsc in src/ (with versions of our own, to see them taken from
# there; beside them a .dsc of another upstream version, which is not the one built).
cache="$work/cache"
allegro="$cache/allegro-4.4.3.1-0123456789ab"
sdl="$cache/sdl2-2.26.5-0123456789ab"
png="$cache/libpng-1.6.39-0123456789ab"
mkdir -p "$cache/src" "$allegro/lib" "$sdl/lib" "$png/lib"
dsc() {
    printf -- '-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nFormat: 3.0 (quilt)\nSource: %s\nVersion: %s\nMaintainer: none\n' \
        "$2" "$3" >"$1"
}
dsc "$cache/src/allegro4.4_4.4.3.1-3+t1.dsc" allegro4.4 2:4.4.3.1-3+t1
dsc "$cache/src/allegro4.4_4.4.2-4.dsc" allegro4.4 2:4.4.2-4
dsc "$cache/src/libsdl2_2.26.5+dfsg-1+t2.dsc" libsdl2 2.26.5+dfsg-1+t2
# Two caches more: one with two .dsc of the Allegro built, one with none.
cp -r "$cache" "$work/cache2"
dsc "$work/cache2/src/allegro4.4_4.4.3.1-4.dsc" allegro4.4 2:4.4.3.1-4
cp -r "$cache" "$work/cache0"
rm "$work/cache0/src/allegro4.4_4.4.3.1-3+t1.dsc"

# docs DIR [PACKAGE AWK]: copies of the copyright files licences.cmake reads, as
# DIR/<package>/copyright, PACKAGE's changed by the AWK program (run on each paragraph).
docs() {
    local dir="$1" p
    for p in mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix emscripten \
        $(dpkg-query -W -f='${Package} ${source:Package}\n' | awk '$2 == "allegro4.4" || $2 == "libsdl2" { print $1 }'); do
        [[ -e "/usr/share/doc/$p/copyright" ]] || continue
        mkdir -p "$dir/$p"
        cp -L "/usr/share/doc/$p/copyright" "$dir/$p/copyright"
    done
    if (($# > 1)); then
        awk -v RS= -v ORS='\n\n' "$3" "/usr/share/doc/$2/copyright" >"$dir/$2/copyright"
    fi
}

# Each row: what | set | an AWK program planting the fault in the set's file, which
# built_in_check must then fail (so it is known to catch what it is for).
planted=(
    "SDL2 left out|WINDOWS|/^SDL2$/ { skip = 1 } /^libstdc\\+\\+ and libgcc$/ { skip = 0 } !skip"
    "winpthreads' binary-form clause left out|WINDOWS|!/^  \\* Redistributions in binary form must reproduce the above copyright$/"
    "libpng listed, which the program lacks|WINDOWS|/^libstdc\\+\\+ and libgcc$/ { print \"libpng\\n------\\nVersion: 1.6.39\\n\" } { print }"
    "dlmalloc left out|WEB|/^dlmalloc$/ { exit } { print }"
    "musl's BSD texts left out|WEB|/^License: BSD-2-clause/ { skip = 1 } /^License: BSD-3-clause/ { skip = 0 } !skip"
)
# plant SET FILE: each fault planted for SET in a copy of FILE fails the check.
plant() {
    local set="$1" file="$2" row what awkprog
    for row in "${planted[@]}"; do
        what="${row%%|*}"
        row="${row#*|}"
        [[ "${row%%|*}" == "$set" ]] || continue
        awkprog="${row#*|}"
        tr -d '\r' <"$file" | awk "$awkprog" >"$work/planted"
        ! cmp -s "$work/planted" <(tr -d '\r' <"$file") || fail "planting \"$what\" changed nothing"
        ! built_in_check "$work/planted" "$set" 2>/dev/null || fail "the $set check missed: $what"
    done
}

# stop WHAT WORDS ARGS...: the command with ARGS stops, saying WORDS, and writes nothing.
stop() {
    local what="$1" words="$2" status=0
    shift 2
    rm -f "$work/out.txt"
    licences -DOUT="$work/out.txt" "$@" 2>"$work/err" || status=$?
    [[ "$status" != 0 ]] || fail "$what: the command did not stop"
    says "$work/err" "$words" || fail "$what: the message lacks \"$words\": $(cat "$work/err")"
    [[ ! -e "$work/out.txt" ]] || fail "$what: a file was written all the same"
}

triple=x86_64-w64-mingw32
if installed mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix; then
    # A real link, as the game's: C++ threads on winpthreads, libstdc++ and libgcc linked
    # in, and stand-ins for Allegro and SDL2 in their prefixes, with the linker's map (a
    # common symbol gives it the section after the archive members, which names them too).
    l="$work/link"
    mkdir -p "$l"
    printf 'int allegro_common;\nint allegro_stub(void) { return 1 + allegro_common; }\n' >"$l/allegro.c"
    echo 'int sdl_stub(void) { return 2; }' >"$l/sdl.c"
    echo 'int game_stub(void) { return 3; }' >"$l/game.c"
    cat >"$l/main.cpp" <<'EOF'
#include <cstdio>
#include <thread>
extern "C" int allegro_stub(), sdl_stub(), game_stub();
int main() {
    int n = 0;
    std::thread t([&n] { n = allegro_stub() + sdl_stub() + game_stub(); });
    t.join();
    std::printf("%d\n", n);
}
EOF
    for lib in "allegro $allegro/lib/liballeg.a" "sdl $sdl/lib/libSDL2.a" "game $l/libhoplark_game.a"; do
        "$triple-gcc-posix" -fcommon -c "$l/${lib%% *}.c" -o "$l/${lib%% *}.o"
        "$triple-gcc-ar-posix" rcs "${lib#* }" "$l/${lib%% *}.o"
    done
    "$triple-g++-posix" -static -static-libgcc -static-libstdc++ "$l/main.cpp" \
        "$l/libhoplark_game.a" "$allegro/lib/liballeg.a" "$sdl/lib/libSDL2.a" -o "$l/main.exe" \
        "-Wl,-Map=$l/main.map" || fail "the MinGW-w64 link of the stand-in program failed"
    map="$l/main.map"
    win=(-DSET=WINDOWS "-DROOTS=$allegro;$sdl;$png" "-DLINK_MAP=$map")
    licences -DOUT="$work/win.txt" -DCRLF=ON "${win[@]}"
    tr -d '\r' <"$work/win.txt" >"$work/win-lf.txt"
    built_in_check "$work/win-lf.txt" WINDOWS || fail "part 3 of the WINDOWS file is wrong (above)"
    common "$work/win.txt"
    [[ "$(grep -c -v $'\r$' "$work/win.txt" || true)" == 0 ]] || fail "the WINDOWS file has a line without CR"
    ! LC_ALL=C grep -n $'[^\t\r -~]' "$work/win.txt" ||
        fail "the WINDOWS file (makensis's licence page) has a character other than printable ASCII"
    # Each row: library | words its section must hold: the version it was built from.
    versions=(
        "MinGW-w64 runtime|Version: Debian's package mingw-w64-x86-64-dev, $(version_of mingw-w64-x86-64-dev)."
        "winpthreads|Version: Debian's package mingw-w64-x86-64-dev, $(version_of mingw-w64-x86-64-dev)."
        "Allegro|from Debian's source package allegro4.4, version 2:4.4.3.1-3+t1 "
        "SDL2|from Debian's source package libsdl2, version 2.26.5+dfsg-1+t2 "
        "libstdc++ and libgcc|Version: Debian's package g++-mingw-w64-x86-64-posix, $(version_of g++-mingw-w64-x86-64-posix)."
    )
    for row in "${versions[@]}"; do
        [[ "$(built_in_section "$work/win-lf.txt" "${row%%|*}")" == *"${row#*|}"* ]] ||
            fail "${row%%|*} lacks its version: \"${row#*|}\""
    done
    plant WINDOWS "$work/win-lf.txt"

    # The function, as packages.cmake calls it, writes the same file.
    project "$work/fn-win" "CRLF WINDOWS ROOTS $allegro $sdl $png LINK_MAP $map" ||
        fail "the WINDOWS function's project failed: $(cat "$work/fn-win/log")"
    cmp "$work/fn-win/build/COPYING.txt" "$work/win.txt" || fail "the WINDOWS function wrote another file than the command"
    # A missing copyright file stops the configure step already.
    ! project "$work/fn-nodocs" "CRLF WINDOWS ROOTS $allegro $sdl LINK_MAP $map" -DHOPLARK_DOCS="$work/none" ||
        fail "the WINDOWS function's project built without the copyright files"
    says "$work/fn-nodocs/log" "mingw-w64-x86-64-dev/copyright is missing" ||
        fail "configuring without the copyright files: $(cat "$work/fn-nodocs/log")"
    [[ ! -e "$work/fn-nodocs/build/build.ninja" && ! -e "$work/fn-nodocs/build/Makefile" ]] ||
        fail "configuring without the copyright files went on to write the build files"

    sed "/^Archive member included to satisfy reference by file (symbol)$/a $png/lib/libpng16.a(png.c.obj)" \
        "$map" >"$work/map-png"
    grep -v 'libSDL2\.a(' "$map" >"$work/map-nosdl"
    for c in cache2 cache0; do # the program as linked from the other caches
        sed "s|$cache/|$work/$c/|g" "$map" >"$work/map-$c"
    done
    docs "$work/docs-entry" mingw-w64-x86-64-dev '!/^Files: mingw-w64-crt\/stdio\/strtok_r\.c/'
    docs "$work/docs-text" mingw-w64-x86-64-dev '!/^License: BSD-3-clause\n/'
    docs "$work/docs-licence" mingw-w64-x86-64-dev \
        '/^Files: mingw-w64-crt\/stdio\/strtok_r\.c/ { sub(/License: BSD-3-clause/, "License: BSD-4-clause") } { print }'
    docs "$work/docs-pointer" mingw-w64-x86-64-dev \
        '/^License: BSD-3-clause\n/ { $0 = $0 "\n See /usr/share/common-licenses/BSD." } { print }'
    docs "$work/docs-gcc" g++-mingw-w64-x86-64-posix '{ gsub(/GCC RUNTIME LIBRARY EXCEPTION/, "GCC EXCEPTION") } { print }'
    # Each row: what | words the message must hold | the arguments after the set's own.
    win_stops=(
        "no link map given|is checked against the program's link map: give it as LINK_MAP|-DLINK_MAP="
        "no link map|LINK_MAP ($work/none) is not there|-DLINK_MAP=$work/none"
        "not a link map|is no GNU ld link map|-DLINK_MAP=$gpl"
        "a library linked that the set lacks|libpng16.a (from no Debian package) in the program, and no library of the WINDOWS set|-DLINK_MAP=$work/map-png"
        "a library of the set not linked|lists SDL2, and $work/map-nosdl shows none of its code|-DLINK_MAP=$work/map-nosdl"
        "no prefix of SDL2|needs the one install prefix of libsdl2 among ROOTS|-DROOTS=$allegro"
        "no .dsc of the version built|the Debian version of allegro4.4 4.4.3.1 from the source package's .dsc that the build fetched into $work/cache0/src, and finds 0|-DROOTS=$work/cache0/allegro-4.4.3.1-0123456789ab;$work/cache0/sdl2-2.26.5-0123456789ab -DLINK_MAP=$work/map-cache0"
        "two .dsc of the version built|finds 2 there|-DROOTS=$work/cache2/allegro-4.4.3.1-0123456789ab;$work/cache2/sdl2-2.26.5-0123456789ab -DLINK_MAP=$work/map-cache2"
        "no copyright files|$work/none/mingw-w64-x86-64-dev/copyright is missing|-DHOPLARK_DOCS=$work/none"
        "a copyright entry gone|has no \"Files:\" entry for mingw-w64-crt/stdio/strtok_r.c any more|-DHOPLARK_DOCS=$work/docs-entry"
        "a licence text gone|has no \"License: BSD-3-clause\" text, which the licence file quotes for MINGW|-DHOPLARK_DOCS=$work/docs-text"
        "an entry under a licence without its text|has a notice of MINGW under \"BSD-4-clause\"|-DHOPLARK_DOCS=$work/docs-licence"
        "a text pointing to common-licenses|a notice of MINGW quoted from $work/docs-pointer/mingw-w64-x86-64-dev/copyright points to /usr/share/common-licenses|-DHOPLARK_DOCS=$work/docs-pointer"
        "GCC's runtime exception gone|no longer says \"GCC RUNTIME LIBRARY EXCEPTION\"|-DHOPLARK_DOCS=$work/docs-gcc"
    )
    for row in "${win_stops[@]}"; do
        IFS='|' read -r what words args <<<"$row"
        read -r -a args <<<"$args" # (no blanks in the paths of mktemp's folder)
        stop "$what" "$words" "${win[@]}" "${args[@]}"
    done
    nwin="${#win_stops[@]}"
else
    skipped+=("the WINDOWS set (mingw-w64-x86-64-dev, g++-mingw-w64-x86-64-posix and gcc-mingw-w64-x86-64-posix are not all installed; scripts/windows installs them)")
    nwin=0
fi

if installed emscripten; then
    licences -DOUT="$work/web.txt" -DSET=WEB "-DROOTS=$allegro;$png"
    built_in_check "$work/web.txt" WEB || fail "part 3 of the WEB file is wrong (above)"
    common "$work/web.txt"
    iconv -f UTF-8 -t UTF-8 "$work/web.txt" >/dev/null || fail "the WEB file is not UTF-8"
    versions=(
        "Allegro|from Debian's source package allegro4.4, version 2:4.4.3.1-3+t1 "
        "emscripten's runtime|Version: Debian's package emscripten, $(version_of emscripten)."
        "musl|Version: Debian's package emscripten, $(version_of emscripten) "
    )
    for row in "${versions[@]}"; do
        [[ "$(built_in_section "$work/web.txt" "${row%%|*}")" == *"${row#*|}"* ]] ||
            fail "${row%%|*} lacks its version: \"${row#*|}\""
    done
    plant WEB "$work/web.txt"
    # The web build's call, as licences.cmake gives it.
    project "$work/fn-web" "WEB ROOTS $allegro $png" || fail "the WEB function's project failed: $(cat "$work/fn-web/log")"
    cmp "$work/fn-web/build/COPYING.txt" "$work/web.txt" || fail "the WEB function wrote another file than the command"
    stop "the WEB set without Allegro's prefix" "needs the one install prefix of allegro4.4 among ROOTS" -DSET=WEB
    stop "no set of that name" "no set LINUX (WINDOWS or WEB)" -DSET=LINUX
else
    skipped+=("the WEB set (emscripten is not installed; scripts/web installs it)")
fi

for s in "${skipped[@]}"; do
    echo "licences: not checked here: $s" >&2
done
echo "licences: ${#rows[@]} texts, line ends, the function, ${#stops[@]} stops and part 3 ($nwin stops of its own) checked" >&2
