# licences.cmake: the licence file that every bundle of the game carries beside it (the
# Windows zip and installer; any other bundle the same way), made from packaging/copyright
# and the complete text of the GNU GPL version 2, so that it holds every licence of what
# comes with the game in full: the game's MIT (Expat) licence, the patch set's GPL-2+ with
# the freepats exception and where the patches' source is, the GPL itself, and the fonts'
# SIL Open Font License 1.1. The Debian package keeps packaging/copyright as it is, since
# Debian's format points to /usr/share/common-licenses, which every Debian system has.
#
# From a CMake build (in the directory whose target depends on OUT):
#
#   include(${PROJECT_SOURCE_DIR}/cmake/licences.cmake)
#   hoplark_licence_file(${CMAKE_BINARY_DIR}/COPYING.txt [CRLF])
#   add_custom_target(... DEPENDS ${CMAKE_BINARY_DIR}/COPYING.txt)
#
# or as one command:
#
#   cmake -DOUT=COPYING.txt [-DCRLF=ON] -P cmake/licences.cmake
#
# CRLF ends the lines as Windows' text files do. The GPL's text is taken from
# /usr/share/common-licenses/GPL-2 (Debian's base-files; HOPLARK_GPL2 names another), and
# the build stops, naming the file, when it is missing or not that licence. The freepats
# version the patch set was taken from is the installed Debian package's (dpkg-query).
# HOPLARK_COPYRIGHT names another copyright file than packaging/copyright (for the tests).

get_filename_component(HOPLARK_LICENCES_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(HOPLARK_LICENCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(HOPLARK_LICENCES_TEMPLATE ${HOPLARK_LICENCES_ROOT}/packaging/licences.txt.in)
if(NOT HOPLARK_GPL2)
  set(HOPLARK_GPL2 /usr/share/common-licenses/GPL-2)
endif()
if(NOT HOPLARK_COPYRIGHT)
  set(HOPLARK_COPYRIGHT ${HOPLARK_LICENCES_ROOT}/packaging/copyright)
endif()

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

# hoplark_licence_file(OUT [CRLF]): a build rule writing OUT.
function(hoplark_licence_file out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hoplark_licence_file(OUT [CRLF]): unknown ${arg_UNPARSED_ARGUMENTS}")
  endif()
  hoplark_licence_gpl(gpl) # a missing GPL stops the configure step already
  set(deps ${HOPLARK_LICENCES_SCRIPT} ${HOPLARK_LICENCES_TEMPLATE} ${HOPLARK_COPYRIGHT}
      ${HOPLARK_GPL2})
  # A new freepats package brings a new changelog, and a new version to name.
  if(EXISTS /usr/share/doc/freepats/changelog.Debian.gz)
    list(APPEND deps /usr/share/doc/freepats/changelog.Debian.gz)
  endif()
  get_filename_component(name ${out} NAME)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DCRLF=${arg_CRLF} -DHOPLARK_GPL2=${HOPLARK_GPL2}
            -DHOPLARK_COPYRIGHT=${HOPLARK_COPYRIGHT} -P ${HOPLARK_LICENCES_SCRIPT}
    DEPENDS ${deps}
    COMMENT "Writing the licences, ${name}"
    VERBATIM)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return() # included: the functions above are all
endif()

# Run as a command: write OUT.
if(NOT OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=file [-DCRLF=ON] -P licences.cmake")
endif()
hoplark_licence_gpl(gpl)

execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Abbrev}|\${Version}" freepats
                RESULT_VARIABLE rc OUTPUT_VARIABLE query ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT query MATCHES "^ii +\\|(.+)$")
  message(FATAL_ERROR "the version of Debian's freepats package, where the patch set comes "
                      "from, could not be read (dpkg-query: ${query}${err})")
endif()
set(freepats_version ${CMAKE_MATCH_1})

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

file(READ ${HOPLARK_LICENCES_TEMPLATE} text)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "@FREEPATS_VERSION@" "${freepats_version}" text "${text}")
string(REGEX REPLACE "\n+$" "" gpl "${gpl}")
string(REPLACE "@GPL2@" "${gpl}" text "${text}")
string(REGEX REPLACE "\n+$" "" copyright "${copyright}")
string(REPLACE "@COPYRIGHT@" "${copyright}" text "${text}")
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
