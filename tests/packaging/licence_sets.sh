# shellcheck shell=bash
# licence_sets.sh: what part 3 of the bundles' licence file (cmake/licences.cmake), the
# code built into the program, must hold for each set of libraries. Sourced by
# tests/packaging/test_licences.sh and tests/windows/packages.sh:
#
#   built_in_check FILE SET     FILE with LF or CRLF line ends; prints each fault on
#                               stderr and fails when there is one
#
# Part 3 must head exactly the set's libraries, in the set's order, each section with its
# Version line and the key sentences of its notices (compared with the lines joined, so
# that wrapping and Debian's indentation do not matter).

# Each row: set | library, as part 3 heads its section | words its section must hold.
built_in_rows=(
    "WINDOWS|MinGW-w64 runtime|Copyright: 2009-2016 the mingw-w64 project License: ZPL-2.1"
    "WINDOWS|MinGW-w64 runtime|2. Redistributions in binary form must reproduce the accompanying copyright notice"
    "WINDOWS|MinGW-w64 runtime|Copyright: 1997-2001 Lucent Technologies"
    "WINDOWS|MinGW-w64 runtime|that both that the copyright notice and this permission notice and warranty disclaimer appear in supporting documentation"
    "WINDOWS|MinGW-w64 runtime|Copyright: 2004, 2005 David M. Gay"
    "WINDOWS|MinGW-w64 runtime|Copyright: Keith Marshall License: Keith-Marshall This is free software."
    "WINDOWS|MinGW-w64 runtime|Copyright: 1988, 1993 The Regents of the University of California"
    "WINDOWS|MinGW-w64 runtime|2. Redistributions in binary form must reproduce the above copyright notice"
    "WINDOWS|winpthreads|Copyright: 2011-2016 mingw-w64 project License: expat"
    "WINDOWS|winpthreads|The above copyright notice and this permission notice shall be included in all copies"
    "WINDOWS|winpthreads|Copyright: 2010 Lockless Inc."
    "WINDOWS|winpthreads|* Redistributions in binary form must reproduce the above copyright notice"
    "WINDOWS|Allegro|Copyright: 1996-2011 Shawn Hargreaves and the Allegro developers."
    "WINDOWS|Allegro|Allegro is gift-ware. It was created by a number of people working in cooperation"
    "WINDOWS|Allegro|with the game's own changes for Windows"
    "WINDOWS|SDL2|Sam Lantinga <slouken@libsdl.org>"
    "WINDOWS|SDL2|3. This notice may not be removed or altered from any source distribution."
    "WINDOWS|SDL2|Copyright: 2009-2010 Alan Ott, Signal 11 Software"
    "WINDOWS|SDL2|This software may be used by anyone for any reason so long as the copyright notice in the source files remains intact."
    "WINDOWS|SDL2|* Copyright (c) 1995 Erik Corry"
    "WINDOWS|SDL2|Copyright: 1998 Gareth McCaughan"
    "WINDOWS|libstdc++ and libgcc|with the GCC Runtime Library Exception"
    "WINDOWS|libstdc++ and libgcc|they ask for no notice"
    "WEB|Allegro|Allegro is gift-ware. It was created by a number of people working in cooperation"
    "WEB|emscripten's runtime|The Emscripten Authors"
    "WEB|emscripten's runtime|The above copyright notice and this permission notice shall be included in all copies"
    "WEB|musl|Rich Felker"
    "WEB|musl|The above copyright notice and this permission notice shall be included in all copies"
    "WEB|musl|License: BSD-2-clause Redistribution and use in source and binary forms, with or without modification,"
    "WEB|musl|* Redistributions in binary form must reproduce the above copyright notice"
    "WEB|musl|Stephen L. Moshier"
    "WEB|musl|Permission to use, copy, modify, and distribute this software is freely granted, provided that this notice is preserved."
    "WEB|libc++|you may redistribute such embedded portions in such Object form without complying with the conditions of Sections 4(a), 4(b) and 4(d) of the License."
    "WEB|libc++abi|you may redistribute such embedded portions in such Object form without complying with the conditions of Sections 4(a), 4(b) and 4(d) of the License."
    "WEB|compiler-rt|you may redistribute such embedded portions in such Object form without complying with the conditions of Sections 4(a), 4(b) and 4(d) of the License."
    "WEB|dlmalloc|released to the public domain"
)

# built_in_headings FILE: part 3's headings (a line underlined with as many dashes), one a
# line, in order.
built_in_headings() {
    tr -d '\r' <"$1" | awk '
        /^Part 3: / { part3 = 1 }
        part3 { line[++n] = $0 }
        END {
            for (i = 1; i < n; i++)
                if (line[i] != "" && line[i + 1] ~ /^-+$/ && length(line[i + 1]) == length(line[i]))
                    print line[i]
        }'
}

# built_in_section FILE LIBRARY: the section LIBRARY heads in part 3, its lines joined by
# single blanks.
built_in_section() {
    tr -d '\r' <"$1" | awk -v want="$2" '
        /^Part 3: / { part3 = 1 }
        part3 { line[++n] = $0 }
        END {
            for (i = 1; i < n; i++)
                heading[i] = line[i] != "" && line[i + 1] ~ /^-+$/ && length(line[i + 1]) == length(line[i])
            for (i = 1; i <= n; i++) {
                if (heading[i]) inside = line[i] == want
                if (inside) print line[i]
            }
        }' | tr -s '\n \t' '   '
}

built_in_check() {
    local file="$1" set="$2" faults=0 row lib words want=() got
    local -A seen=()
    for row in "${built_in_rows[@]}"; do
        [[ "${row%%|*}" == "$set" ]] || continue
        row="${row#*|}"
        lib="${row%%|*}"
        [[ -n "${seen[$lib]:-}" ]] || want+=("$lib")
        seen[$lib]=1
    done
    ((${#want[@]})) || { echo "built_in_check: no set $set" >&2; return 1; }
    got="$(built_in_headings "$file")"
    if [[ "$got" != "$(printf '%s\n' "${want[@]}")" ]]; then
        echo "part 3 of $file heads other libraries than the $set set's (${want[*]}): ${got//$'\n'/, }" >&2
        faults=1
    fi
    for lib in "${want[@]}"; do
        [[ "$(built_in_section "$file" "$lib")" == *" Version: "* ]] ||
            { echo "part 3 of $file gives no Version line for $lib" >&2; faults=1; }
    done
    for row in "${built_in_rows[@]}"; do
        [[ "${row%%|*}" == "$set" ]] || continue
        row="${row#*|}"
        lib="${row%%|*}"
        words="${row#*|}"
        [[ "$(built_in_section "$file" "$lib")" == *"$words"* ]] ||
            { echo "part 3 of $file: $lib lacks \"$words\"" >&2; faults=1; }
    done
    return "$faults"
}
