# licences.cmake: the licence file that every bundle of the game carries beside it (the
# Windows zip and installer, the web zip; any other bundle the same way), made from
# packaging/copyright and the complete text of the GNU GPL version 2, so that it holds every
# licence of what comes with the game in full: the game's MIT (Expat) licence, the patch
# set's GPL-2+ with the freepats exception and where the patches' source is, the GPL itself,
# and the fonts' SIL Open Font License 1.1. The Debian package keeps packaging/copyright as
# it is, since Debian's format points to /usr/share/common-licenses, which every Debian
# system has, and its game links Debian's own libraries as shared ones.
#
# A bundle whose program has libraries linked into it names their set, and the file gets a
# part 3, "Code built into the program": each library with the version it was built from
# and the notices its licence asks a program given out as a binary to carry, quoted from
# the library's Debian copyright file (packaging/licences-<set>.txt.in holds the words
# around them):
#
#   WINDOWS  hoplark.exe: MinGW-w64's runtime and winpthreads, Allegro, SDL2, and a word on
#            libstdc++ and libgcc (GCC's runtime exception asks for no notice). Needs
#            LINK_MAP, the linker's map of the program (GNU ld's -Map): the build stops
#            when the map shows code of a library the set does not list, or none of one it
#            lists, so the part names exactly what is in the program.
#   WEB      the page's program: Allegro's core and emscripten's runtime (its JavaScript
#            and C library parts, musl, libc++, libc++abi, compiler-rt, dlmalloc).
#
# ROOTS are the install prefixes the build scripts built Allegro and SDL2 into
# (<cache>/<name>-<version>-<key>); the Debian source package version each was built from
# is read from the .dsc that scripts/windows or scripts/web fetched beside its source, in
# <cache>/src. The texts come from the installed Debian packages' copyright files
# (/usr/share/doc/<package>/copyright; HOPLARK_DOCS names another folder, for the tests);
# the build stops, naming what is missing, when a package, a copyright entry or a .dsc is
# not there.
#
# From a CMake build (in the directory whose target depends on OUT):
#
#   include(${PROJECT_SOURCE_DIR}/cmake/licences.cmake)
#   hoplark_licence_file(${CMAKE_BINARY_DIR}/COPYING.txt [CRLF] [WINDOWS|WEB]
#                        [ROOTS dirs...] [LINK_MAP file] [DEPENDS targets-or-files...])
#   add_custom_target(... DEPENDS ${CMAKE_BINARY_DIR}/COPYING.txt)
#
# The Windows build (packaging/windows/packages.cmake) passes WINDOWS, its HOPLARK_WIN_ROOTS
# and hoplark-bare's link map (DEPENDS hoplark-bare, which writes it). The web build's call:
#
#   hoplark_licence_file(${CMAKE_BINARY_DIR}/web-zip/COPYING.txt WEB ROOTS ${HOPLARK_WEB_ROOTS})
#
# or as one command:
#
#   cmake -DOUT=COPYING.txt [-DCRLF=ON] [-DSET=WINDOWS|WEB] [-DROOTS="a;b"] [-DLINK_MAP=map]
#         -P cmake/licences.cmake
#
# CRLF ends the lines as Windows' text files do. The GPL's text is taken from
# /usr/share/common-licenses/GPL-2 (Debian's base-files; HOPLARK_GPL2 names another), and
# the build stops, naming the file, when it is missing or not that licence. The freepats
# version the patch set was taken from is the installed Debian package's (dpkg-query).
# HOPLARK_COPYRIGHT names another copyright file than packaging/copyright (for the tests).

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25) # run as a command: the project's policies (IN_LIST)
endif()
get_filename_component(HOPLARK_LICENCES_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(HOPLARK_LICENCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(HOPLARK_LICENCES_TEMPLATE ${HOPLARK_LICENCES_ROOT}/packaging/licences.txt.in)
if(NOT HOPLARK_GPL2)
  set(HOPLARK_GPL2 /usr/share/common-licenses/GPL-2)
endif()
if(NOT HOPLARK_COPYRIGHT)
  set(HOPLARK_COPYRIGHT ${HOPLARK_LICENCES_ROOT}/packaging/copyright)
endif()
if(NOT HOPLARK_DOCS)
  set(HOPLARK_DOCS /usr/share/doc)
endif()

# hoplark_licence_set(SET): the libraries of SET, as variables of the caller: licence_parts
# (in the order part 3 gives them), licence_needs_map, and for each part P:
#   P_packages  the Debian packages whose files the program links (the first one's version
#               and copyright file are given), or
#   P_source, P_root  the Debian source package built into ROOTS' <P_root>-<version>-<key>
#   P_archives  the archives of those (by name; empty: any) that hold the part's code
#   P_stanzas   the "Files:" entries of its copyright file to quote, each named by one of
#               its patterns, as the file spells it
#   P_licences  the "License:" paragraphs to quote after them: one text for each licence
#               the entries name (one alternative of an "or" is enough)
#   P_claim     words the copyright file must hold, for a part quoted without notices
# WINDOWS's entries were chosen from hoplark.exe's link map: each is for source files of
# the archive members it holds. WEB reads no link map: it takes every entry of musl's with a
# notice to carry.
macro(hoplark_licence_set set)
  # Allegro 4.4, as the build scripts build it (all of Allegro's own code is under its
  # gift-ware licence; its add-ons, loadpng among them, are archives of their own).
  set(ALLEGRO_source allegro4.4)
  set(ALLEGRO_root allegro)
  set(ALLEGRO_archives liballeg.a liballeg44.a)
  set(ALLEGRO_stanzas "*")
  set(ALLEGRO_licences Allegro-gift-ware)
  if("${set}" STREQUAL "WINDOWS")
    set(licence_parts MINGW WINPTHREADS ALLEGRO SDL2 GCC)
    set(licence_needs_map TRUE)
    # The start-up code, the C library's static parts and the import libraries. Public
    # domain files (most of crt/ and math/) ask for nothing and are not quoted.
    set(MINGW_packages mingw-w64-x86-64-dev)
    set(MINGW_archives)
    set(MINGW_stanzas "*" "mingw-w64-crt/gdtoa/*" "mingw-w64-crt/gdtoa/qnan.c"
        "mingw-w64-crt/misc/basename.c" "mingw-w64-crt/stdio/strtok_r.c")
    set(MINGW_licences BSD-3-clause)
    # winpthreads (libpthread.a is a copy of libwinpthread.a): its pthread.h's code is
    # compiled into the C++ library too.
    set(WINPTHREADS_packages mingw-w64-x86-64-dev)
    set(WINPTHREADS_archives libpthread.a libwinpthread.a)
    set(WINPTHREADS_stanzas "mingw-w64-libraries/winpthreads/*"
        "mingw-w64-libraries/winpthreads/include/pthread.h")
    set(WINPTHREADS_licences expat)
    # SDL2, static, for the pads: its own code, HIDAPI, the software YUV code, qsort.
    set(SDL2_source libsdl2)
    set(SDL2_root sdl2)
    set(SDL2_archives libSDL2.a)
    set(SDL2_stanzas "*" "src/hidapi/*" "src/render/SDL_yuv_sw.c" "src/stdlib/SDL_qsort.c")
    set(SDL2_licences zlib/libpng zlib-libpng-like-permissive hidapi-orig
        BrownUn_UnCalifornia_ErikCorry Gareth_McCaughan)
    # libstdc++, libgcc and libgcc_eh (-static-libgcc -static-libstdc++): GPL-3+ with the
    # GCC Runtime Library Exception, which asks for no notice.
    set(GCC_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
    set(GCC_archives libstdc++.a libgcc.a libgcc_eh.a libsupc++.a)
    set(GCC_stanzas)
    set(GCC_licences)
    set(GCC_claim "GCC RUNTIME LIBRARY EXCEPTION")
  elseif("${set}" STREQUAL "WEB")
    set(licence_parts ALLEGRO EMSCRIPTEN MUSL LIBCXX LIBCXXABI COMPILERRT DLMALLOC)
    set(licence_needs_map FALSE)
    # The JavaScript runtime and emscripten's own C library parts ("Expat or NCSA": Expat).
    set(EMSCRIPTEN_packages emscripten)
    set(EMSCRIPTEN_stanzas "*")
    set(EMSCRIPTEN_licences Expat)
    # musl, emscripten's C library: every entry of it with a notice to carry (not the
    # public domain one, nor the one that waives the notice for musl's headers and crt).
    set(MUSL_packages emscripten)
    set(MUSL_stanzas "system/lib/libc/musl/*" "system/lib/libc/musl/src/complex/cexp.c"
        "system/lib/libc/musl/src/math/expl.c" "system/lib/libc/musl/src/regex/regcomp.c"
        "system/lib/libc/musl/src/complex/ccosh.c" "system/lib/libc/musl/src/crypt/crypt_md5.c"
        "system/lib/libc/musl/src/crypt/crypt_des.c" "system/lib/libc/musl/src/stdlib/qsort.c"
        "system/lib/libc/musl/src/prng/random.c" "system/lib/libc/musl/src/math/sin.c"
        "system/lib/libc/musl/src/math/erfl.c")
    set(MUSL_licences Expat BSD-2-clause BSD-2-clause~unmodified BSD-3-clause ISC misc~Nagy
        FSFULLR~Sun)
    # The LLVM parts: Apache-2.0 with the LLVM exception, whose text the entries carry.
    set(LIBCXX_packages emscripten)
    set(LIBCXX_stanzas "system/lib/libcxx/*")
    set(LIBCXXABI_packages emscripten)
    set(LIBCXXABI_stanzas "system/lib/libcxxabi/*")
    set(COMPILERRT_packages emscripten)
    set(COMPILERRT_stanzas "system/lib/compiler-rt/*")
    # dlmalloc: public domain (system/lib/dlmalloc.c says so), nothing to quote.
    set(DLMALLOC_packages emscripten)
    set(DLMALLOC_stanzas)
  elseif(NOT "${set}" STREQUAL "")
    message(FATAL_ERROR "licences.cmake: no set ${set} (WINDOWS or WEB)")
  else()
    set(licence_parts)
    set(licence_needs_map FALSE)
  endif()
endmacro()

# hoplark_licence_version(VAR PACKAGE WHY): the installed Debian package's version, or a
# stop that says WHY the version is wanted.
function(hoplark_licence_version var pkg why)
  execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}|\${Version}" ${pkg}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE query ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT query MATCHES "^ii +\\|(.+)$")
    message(FATAL_ERROR "the version of Debian's ${pkg} package, ${why}, could not be read "
                        "(dpkg-query: ${query}${err})")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# hoplark_licence_copyright(VAR PART): PART's copyright file: its first package's, or that
# of an installed package built from its source package. Sets VAR and VAR_package.
function(hoplark_licence_copyright var part)
  if(${part}_packages)
    list(GET ${part}_packages 0 pkg)
  else()
    execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}|\${Package}|\${source:Package}\n"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE query)
    string(REPLACE "." "\\." source_re "${${part}_source}")
    string(REGEX MATCHALL "ii +\\|[^|\n]+\\|${source_re}\n" installed "${query}")
    set(pkg)
    foreach(line IN LISTS installed)
      string(REGEX REPLACE "^ii +\\|([^|]+)\\|.*" "\\1" p "${line}")
      if(EXISTS ${HOPLARK_DOCS}/${p}/copyright)
        set(pkg ${p})
        break()
      endif()
    endforeach()
    if(NOT pkg)
      message(FATAL_ERROR "no installed package of Debian's source package ${${part}_source} "
                          "has its copyright file in ${HOPLARK_DOCS}: the licence file quotes "
                          "its notices from there (scripts/deps-build.txt installs one)")
    endif()
  endif()
  if(NOT EXISTS ${HOPLARK_DOCS}/${pkg}/copyright)
    message(FATAL_ERROR "${HOPLARK_DOCS}/${pkg}/copyright is missing: the licence file quotes "
                        "the notices of what the program holds from Debian's ${pkg} (install it)")
  endif()
  set(${var} ${HOPLARK_DOCS}/${pkg}/copyright PARENT_SCOPE)
  set(${var}_package ${pkg} PARENT_SCOPE)
endfunction()

# hoplark_licence_root(VAR PART ROOTS): PART's install prefix among ROOTS
# (<name>-<version>-<key>), or a stop. Sets VAR and VAR_version (the upstream version).
function(hoplark_licence_root var part roots)
  set(found)
  foreach(r IN LISTS roots)
    cmake_path(SET r NORMALIZE "${r}")
    string(REGEX REPLACE "(.)/$" "\\1" r "${r}")
    get_filename_component(name ${r} NAME)
    if(name MATCHES "^${${part}_root}-(.+)-[0-9a-f]+$")
      list(APPEND found ${r})
      set(version ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "the licence file needs the one install prefix of ${${part}_source} "
                        "among ROOTS (${${part}_root}-<version>-<key>, as scripts/windows and "
                        "scripts/web make them), and ROOTS has ${n}: ${roots}")
  endif()
  set(${var} ${found} PARENT_SCOPE)
  set(${var}_version ${version} PARENT_SCOPE)
endfunction()

# hoplark_licence_dsc(VAR PART ROOT VERSION): the .dsc beside ROOT (in ../src) of PART's
# source package at upstream VERSION, or a stop.
function(hoplark_licence_dsc var part root version)
  get_filename_component(cache ${root} DIRECTORY)
  file(GLOB dscs ${cache}/src/${${part}_source}_*.dsc)
  set(found)
  foreach(dsc IN LISTS dscs)
    file(READ ${dsc} text)
    # (An epoch, the Debian revision, and a repack's +dfsg: the orig tarball's version.)
    if(text MATCHES "\nVersion: ([^\n]+)\n")
      string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" upstream "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[+~].*$|\\.dfsg$" "" upstream "${upstream}")
      if(upstream STREQUAL version)
        list(APPEND found ${dsc})
      endif()
    endif()
  endforeach()
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "the licence file names the Debian version of ${${part}_source} "
                        "${version} from the source package's .dsc that the build fetched into "
                        "${cache}/src, and finds ${n} there: ${found}")
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# hoplark_licence_inputs(VAR SET ROOTS): the files part 3 of SET is made from, as the
# build's dependencies (a new package or source brings new ones to quote and name).
function(hoplark_licence_inputs var set roots)
  hoplark_licence_set("${set}")
  set(inputs)
  if(licence_parts)
    string(TOLOWER ${set} lower)
    list(APPEND inputs ${HOPLARK_LICENCES_ROOT}/packaging/licences-${lower}.txt.in)
  endif()
  foreach(part IN LISTS licence_parts)
    hoplark_licence_copyright(copyright ${part})
    list(APPEND inputs ${copyright})
    if(${part}_source)
      hoplark_licence_root(root ${part} "${roots}")
      hoplark_licence_dsc(dsc ${part} ${root} ${root_version})
      list(APPEND inputs ${dsc})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  set(${var} ${inputs} PARENT_SCOPE)
endfunction()

# hoplark_licence_gpl(VAR): the GPL's text from HOPLARK_GPL2 into VAR, or a stop that says
# what is wrong with the file.
function(hoplark_licence_gpl var)
  if(NOT EXISTS ${HOPLARK_GPL2})
    message(FATAL_ERROR "${HOPLARK_GPL2} is missing: the bundles' licence file needs the full "
                        "text of the GNU GPL version 2 from there (Debian's base-files package)")
  endif()
  file(READ ${HOPLARK_GPL2} text)
  string(REPLACE "\r" "" text "${text}")
  if(NOT text MATCHES "^[ \t]*GNU GENERAL PUBLIC LICENSE\n[ \t]*Version 2, June 1991\n"
     OR NOT text MATCHES "\n[ \t]*END OF TERMS AND CONDITIONS\n")
    message(FATAL_ERROR "${HOPLARK_GPL2} is not the whole GNU General Public License, "
                        "version 2 (its heading or its end of terms is missing)")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# hoplark_licence_file(OUT [CRLF] [WINDOWS|WEB] [ROOTS dirs...] [LINK_MAP file]
# [DEPENDS ...]): a build rule writing OUT.
function(hoplark_licence_file out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF;WINDOWS;WEB" "LINK_MAP" "ROOTS;DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hoplark_licence_file(OUT [CRLF] [WINDOWS|WEB] [ROOTS dirs...] "
                        "[LINK_MAP file] [DEPENDS ...]): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(set)
  if(arg_WINDOWS AND arg_WEB)
    message(FATAL_ERROR "hoplark_licence_file: one set, WINDOWS or WEB")
  elseif(arg_WINDOWS)
    set(set WINDOWS)
  elseif(arg_WEB)
    set(set WEB)
  endif()
  hoplark_licence_gpl(gpl) # a missing GPL stops the configure step already
  # ...and so does a missing package, copyright file or .dsc of the set.
  hoplark_licence_inputs(inputs "${set}" "${arg_ROOTS}")
  set(deps ${HOPLARK_LICENCES_SCRIPT} ${HOPLARK_LICENCES_TEMPLATE} ${HOPLARK_COPYRIGHT}
      ${HOPLARK_GPL2} ${inputs} ${arg_DEPENDS})
  # A new freepats package brings a new changelog, and a new version to name.
  if(EXISTS /usr/share/doc/freepats/changelog.Debian.gz)
    list(APPEND deps /usr/share/doc/freepats/changelog.Debian.gz)
  endif()
  get_filename_component(name ${out} NAME)
  # (ROOTS goes as one argument: a list would become several.)
  string(REPLACE ";" "|" roots "${arg_ROOTS}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DCRLF=${arg_CRLF} -DSET=${set} -DROOTS=${roots}
            -DLINK_MAP=${arg_LINK_MAP} -DHOPLARK_GPL2=${HOPLARK_GPL2}
            -DHOPLARK_COPYRIGHT=${HOPLARK_COPYRIGHT} -DHOPLARK_DOCS=${HOPLARK_DOCS}
            -P ${HOPLARK_LICENCES_SCRIPT}
    DEPENDS ${deps}
    COMMENT "Writing the licences, ${name}"
    VERBATIM)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return() # included: the functions above are all
endif()

# --- Run as a command -------------------------------------------------------------------

# hoplark_licence_glob(VAR GLOBS): a regular expression matching a file name to any of
# GLOBS (* and ? as the shell has them); with no GLOBS, any name.
function(hoplark_licence_glob var)
  set(alternatives)
  foreach(glob IN LISTS ARGN)
    string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" re "${glob}")
    string(REPLACE "*" ".*" re "${re}")
    string(REPLACE "?" "." re "${re}")
    list(APPEND alternatives "${re}")
  endforeach()
  if(NOT alternatives)
    set(alternatives ".*")
  endif()
  list(JOIN alternatives "|" re)
  set(${var} "^(${re})$" PARENT_SCOPE)
endfunction()

# hoplark_licence_link(SET MAP ROOTS): stops unless the archives whose code MAP (GNU ld's
# -Map) shows in the program are exactly those of SET's parts, aside from the game's own
# (libhoplark_*.a). Each archive is a part's by the install prefix it lies in or by the
# Debian package that installed it (dpkg-query -S); a part naming its archives is
# matched before one that takes any of its package's.
function(hoplark_licence_link set map roots)
  if("${map}" STREQUAL "")
    message(FATAL_ERROR "the ${set} set is checked against the program's link map: give it "
                        "as LINK_MAP (link the program with -Wl,-Map=FILE)")
  elseif(NOT EXISTS "${map}")
    message(FATAL_ERROR "the ${set} set is checked against the program's link map, and "
                        "LINK_MAP (${map}) is not there: link the program with -Wl,-Map=FILE")
  endif()
  hoplark_licence_set(${set})
  file(READ ${map} text)
  set(heading "Archive member included to satisfy reference by file (symbol)\n")
  string(FIND "${text}" "${heading}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${map} is no GNU ld link map (it lacks \"${heading}\")")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)
  set(next "Allocating common symbols|Discarded input sections|Memory Configuration")
  string(REGEX REPLACE "\n(${next})\n.*" "" text "${text}")
  # One line per member taken, at the line's start: archive(member) and what it satisfied.
  string(REGEX MATCHALL "\n[^ \t\n(][^(\n]*\\.a\\(" lines "${text}")
  set(archives)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n(.*)\\($" "\\1" path "${line}")
    cmake_path(SET path NORMALIZE "${path}")
    list(APPEND archives "${path}")
  endforeach()
  list(REMOVE_DUPLICATES archives)
  list(FILTER archives EXCLUDE REGEX "(^|/)libhoplark_[^/]*\\.a$")

  # The parts with named archives first, then those taking any.
  set(named)
  set(any)
  foreach(part IN LISTS licence_parts)
    if(${part}_archives)
      list(APPEND named ${part})
    else()
      list(APPEND any ${part})
    endif()
  endforeach()
  set(order ${named} ${any})
  set(from_packages)
  foreach(path IN LISTS archives)
    get_filename_component(name "${path}" NAME)
    set(owner)
    foreach(part IN LISTS order)
      hoplark_licence_glob(re ${${part}_archives})
      if(${part}_root AND name MATCHES "${re}")
        hoplark_licence_root(root ${part} "${roots}")
        string(FIND "${path}" "${root}/" at)
        if(at EQUAL 0)
          set(owner ${part})
          break()
        endif()
      endif()
    endforeach()
    if(owner)
      list(APPEND ${owner}_linked "${path}")
    else()
      list(APPEND from_packages "${path}")
    endif()
  endforeach()
  if(from_packages)
    execute_process(COMMAND dpkg-query -S ${from_packages} OUTPUT_VARIABLE query ERROR_QUIET)
    string(REPLACE ";" "," query "${query}")
    string(REPLACE "\n" ";" query "${query}")
  endif()
  foreach(path IN LISTS from_packages)
    get_filename_component(name "${path}" NAME)
    set(packages "no Debian package")
    foreach(line IN LISTS query)
      if(line MATCHES "^([^:]+(:[^ :]+)?): (.+)$" AND CMAKE_MATCH_3 STREQUAL path)
        string(REGEX REPLACE ":[^ ,]+" "" packages "${CMAKE_MATCH_1}")
        string(REPLACE ", " ";" packages "${packages}")
      endif()
    endforeach()
    set(owner)
    foreach(part IN LISTS order)
      hoplark_licence_glob(re ${${part}_archives})
      foreach(pkg IN LISTS packages)
        if(pkg IN_LIST ${part}_packages AND name MATCHES "${re}")
          set(owner ${part})
        endif()
      endforeach()
      if(owner)
        break()
      endif()
    endforeach()
    if(NOT owner)
      message(FATAL_ERROR "${map} shows code of ${path} (from ${packages}) in the program, and "
                          "no library of the ${set} set in licences.cmake takes it: add the "
                          "library to the set, with its notices")
    endif()
    list(APPEND ${owner}_linked "${path}")
  endforeach()
  foreach(part IN LISTS licence_parts)
    if(NOT ${part}_linked)
      message(FATAL_ERROR "the ${set} set in licences.cmake lists ${part}, and ${map} shows none "
                          "of its code in the program: take it out of the set")
    endif()
  endforeach()
endfunction()

# hoplark_licence_satisfied(VAR EXPRESSION TEXTS): whether the licence EXPRESSION of a
# "Files:" entry ("A or B, and C"; "and" binds closer than "or", and ", and" least) has
# each of its terms among the quoted TEXTS.
function(hoplark_licence_satisfied var expression)
  string(TOLOWER "${expression}" e)
  string(TOLOWER "${ARGN}" texts)
  string(REPLACE ", and " "|" e "${e}")
  string(REPLACE ", or " " or " e "${e}")
  string(REPLACE "|" ";" conjuncts "${e}")
  foreach(conjunct IN LISTS conjuncts)
    string(REPLACE " or " ";" alternatives "${conjunct}")
    set(met FALSE)
    foreach(alternative IN LISTS alternatives)
      string(REPLACE " and " ";" names "${alternative}")
      set(all TRUE)
      foreach(n IN LISTS names)
        string(STRIP "${n}" n)
        if(NOT n IN_LIST texts)
          set(all FALSE)
        endif()
      endforeach()
      if(all)
        set(met TRUE)
      endif()
    endforeach()
    if(NOT met)
      set(${var} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} TRUE PARENT_SCOPE)
endfunction()

# hoplark_licence_quote(VAR PART FILE): PART's stanzas and licence texts from the Debian
# copyright FILE, in the file's order (the entries, then the texts), as plain text; or a
# stop when one is missing, a named licence has no text, or a text points to
# /usr/share/common-licenses, which the bundles lack.
function(hoplark_licence_quote var part file)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(ASCII 31 semicolon) # (a ";" would split CMake's lists; restored at the end)
  string(REPLACE ";" "${semicolon}" text "${text}")
  foreach(pass 1 2) # paragraphs end at lines empty but for blanks, one after another too
    string(REGEX REPLACE "\n[ \t]+\n" "\n\n" text "${text}")
  endforeach()
  string(REGEX REPLACE "\n\n+" "\n\n" text "${text}")
  set(rest "${text}\n\n")
  set(stanzas)
  set(texts)
  set(needs)
  set(quoted_stanzas "")
  set(quoted_texts "")
  while(TRUE)
    string(FIND "${rest}" "\n\n" at)
    if(at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} paragraph)
    math(EXPR at "${at} + 2")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    if(paragraph MATCHES "^Files:([^\n]*(\n[ \t][^\n]*)*)")
      string(REGEX REPLACE "[ \t\n]+" ";" patterns "${CMAKE_MATCH_1}")
      set(hit FALSE)
      foreach(s IN LISTS ${part}_stanzas)
        if(s IN_LIST patterns)
          list(APPEND stanzas "${s}")
          set(hit TRUE)
        endif()
      endforeach()
      if(hit)
        string(APPEND quoted_stanzas "${paragraph}\n\n")
        # A licence with its text in the entry needs none after it.
        if(paragraph MATCHES "\nLicense:[ \t]*([^\n]*)(\n[ \t])?")
          string(STRIP "${CMAKE_MATCH_1}" licence)
          if(NOT CMAKE_MATCH_2)
            list(APPEND needs "${licence}")
          endif()
        endif()
      endif()
    elseif(paragraph MATCHES "^License:[ \t]*([^\n]*)")
      string(STRIP "${CMAKE_MATCH_1}" licence)
      if(licence IN_LIST ${part}_licences AND NOT licence IN_LIST texts)
        string(APPEND quoted_texts "${paragraph}\n\n")
        list(APPEND texts "${licence}")
      endif()
    endif()
  endwhile()
  foreach(s IN LISTS ${part}_stanzas)
    if(NOT s IN_LIST stanzas)
      message(FATAL_ERROR "${file} has no \"Files:\" entry for ${s} any more, whose notice "
                          "the licence file quotes for ${part}: say in licences.cmake which "
                          "entry stands for those files now")
    endif()
  endforeach()
  foreach(l IN LISTS ${part}_licences)
    if(NOT l IN_LIST texts)
      message(FATAL_ERROR "${file} has no \"License: ${l}\" text, which the licence file "
                          "quotes for ${part}")
    endif()
  endforeach()
  foreach(licence IN LISTS needs)
    hoplark_licence_satisfied(met "${licence}" ${texts})
    if(NOT met)
      message(FATAL_ERROR "${file} has a notice of ${part} under \"${licence}\", and "
                          "licences.cmake quotes no text for it (quoted: ${texts})")
    endif()
  endforeach()
  set(quoted "${quoted_stanzas}${quoted_texts}")
  if(quoted MATCHES "common-licenses")
    message(FATAL_ERROR "a notice of ${part} quoted from ${file} points to "
                        "/usr/share/common-licenses, which the bundles lack")
  endif()
  foreach(pass 1 2) # Debian's " ." lines (a paragraph break inside a field) become empty
    string(REGEX REPLACE "\n[ \t]+\\.(\n|$)" "\n\\1" quoted "${quoted}")
  endforeach()
  string(REGEX REPLACE "\n+$" "" quoted "${quoted}")
  string(REPLACE "${semicolon}" ";" quoted "${quoted}")
  set(${var} "${quoted}" PARENT_SCOPE)
endfunction()

# hoplark_licence_built_in(VAR SET ROOTS MAP): part 3 for SET: its template with each part
# P's @P_VERSION@ and @P_NOTICES@ filled in.
function(hoplark_licence_built_in var set roots map)
  hoplark_licence_set(${set})
  if(licence_needs_map OR map)
    hoplark_licence_link(${set} "${map}" "${roots}")
  endif()
  string(TOLOWER ${set} lower)
  set(template ${HOPLARK_LICENCES_ROOT}/packaging/licences-${lower}.txt.in)
  file(READ ${template} text)
  string(REPLACE "\r" "" text "${text}")
  foreach(part IN LISTS licence_parts)
    hoplark_licence_copyright(copyright ${part})
    if(${part}_source)
      hoplark_licence_root(root ${part} "${roots}")
      hoplark_licence_dsc(dsc ${part} ${root} ${root_version})
      file(READ ${dsc} dsc_text)
      string(REGEX MATCH "\nVersion: ([^\n]+)\n" _ "${dsc_text}")
      set(version ${CMAKE_MATCH_1})
    else()
      list(GET ${part}_packages 0 pkg)
      hoplark_licence_version(version ${pkg} "whose code the program holds")
    endif()
    if(NOT text MATCHES "@${part}_VERSION@")
      message(FATAL_ERROR "${template} does not say what ${part} is (no @${part}_VERSION@)")
    endif()
    string(REPLACE "@${part}_VERSION@" "${version}" text "${text}")
    if(${part}_claim)
      file(READ ${copyright} claimed)
      string(FIND "${claimed}" "${${part}_claim}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${copyright} no longer says \"${${part}_claim}\", on which the "
                            "licence file's words on ${part} rest")
      endif()
    endif()
    if(${part}_stanzas)
      hoplark_licence_quote(notices ${part} ${copyright})
      hoplark_licence_version(from ${copyright_package} "whose copyright file is quoted")
      if(NOT text MATCHES "@${part}_NOTICES@")
        message(FATAL_ERROR "${template} has no place for the notices of ${part} "
                            "(@${part}_NOTICES@)")
      endif()
      string(REPLACE "@${part}_NOTICES@"
             "From Debian's copyright file of ${copyright_package}, version ${from}:\n\n${notices}"
             text "${text}")
    endif()
  endforeach()
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=file [-DCRLF=ON] [-DSET=WINDOWS|WEB] "
                      "[-DROOTS=a;b] [-DLINK_MAP=map] -P licences.cmake")
endif()
string(REPLACE "|" ";" ROOTS "${ROOTS}")
hoplark_licence_gpl(gpl)
hoplark_licence_version(freepats_version freepats "where the patch set comes from")

# The copyright file as plain text: Debian's " ." lines (a paragraph break inside a field)
# become empty lines, and the pointer to the GPL on Debian systems points to part 2.
file(READ ${HOPLARK_COPYRIGHT} copyright)
string(REPLACE "\r" "" copyright "${copyright}")
string(CONCAT debian_pointer " On Debian systems, the complete text of the GNU General Public "
       "License\n version 2 can be found in \"/usr/share/common-licenses/GPL-2\".")
string(FIND "${copyright}" "${debian_pointer}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HOPLARK_COPYRIGHT} no longer ends the freepats licence with the "
                      "pointer to /usr/share/common-licenses/GPL-2 that this file replaces: "
                      "say in licences.cmake what stands there now")
endif()
string(REPLACE "${debian_pointer}"
       " The complete text of the GNU General Public License version 2 is part 2 of\n this file."
       copyright "${copyright}")
if(copyright MATCHES "common-licenses")
  message(FATAL_ERROR "${HOPLARK_COPYRIGHT} points to /usr/share/common-licenses, which the "
                      "bundles lack, in more places than the freepats licence")
endif()
foreach(pass 1 2) # two passes: a " ." line right after another
  string(REPLACE "\n .\n" "\n\n" copyright "${copyright}")
endforeach()

# Part 3, when the program has libraries built in.
set(built_in_item "")
set(built_in_part "")
set(built_in "")
if(SET)
  hoplark_licence_built_in(built_in ${SET} "${ROOTS}" "${LINK_MAP}")
  string(CONCAT built_in_item "\n- The program itself holds code of other projects, linked "
         "into it when it was\n  built: the libraries part 3 lists, with the notices their "
         "licences ask for.")
  set(built_in_part " Part 3 lists the code of other projects built into the program.")
  set(built_in "\n\n${built_in}")
endif()

file(READ ${HOPLARK_LICENCES_TEMPLATE} text)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "@FREEPATS_VERSION@" "${freepats_version}" text "${text}")
string(REGEX REPLACE "\n+$" "" gpl "${gpl}")
string(REPLACE "@GPL2@" "${gpl}" text "${text}")
string(REGEX REPLACE "\n+$" "" copyright "${copyright}")
string(REPLACE "@COPYRIGHT@" "${copyright}" text "${text}")
string(REPLACE "@BUILT_IN_ITEM@" "${built_in_item}" text "${text}")
string(REPLACE "@BUILT_IN_PART@" "${built_in_part}" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
string(APPEND text "${built_in}\n")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
