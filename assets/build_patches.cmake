# Grabs the MIDI patch set for Allegro's software synthesiser from Debian's freepats.
#
#   cmake -DPAT2DAT=pat2dat -DFREEPATS=/usr/share/midi/freepats -DWORK=dir -DOUT=patches.dat
#         -DTUNES=a.mid;b.mid -P build_patches.cmake
#
# pat2dat reads a GUS-style index: "N file" with 1-based program numbers for the
# instruments, then the drum keys inside a "129 begin_multipatch" ... "end_multipatch"
# block, each file named relative to the index. The index is written from the patch
# folders themselves, beside links to them, and pat2dat takes from it only the
# instruments the tunes use. A tune that asks for an instrument freepats lacks would
# play silent, so that fails the build.

file(MAKE_DIRECTORY ${WORK})
foreach(d Tone_000 Drum_000)
  file(REMOVE ${WORK}/${d})
  file(CREATE_LINK ${FREEPATS}/${d} ${WORK}/${d} SYMBOLIC)
endforeach()

# index_lines(FOLDER FIRST VAR): a line "N file" for each patch in FOLDER, its number N
# from the file's name (NNN_name.pat) counted from FIRST.
function(index_lines folder first var)
  file(GLOB pats RELATIVE ${FREEPATS} ${FREEPATS}/${folder}/*.pat)
  list(SORT pats)
  set(lines "")
  foreach(p ${pats})
    string(REGEX MATCH "/([0-9][0-9][0-9])_" m ${p})
    math(EXPR n "${CMAKE_MATCH_1} + ${first}")
    string(APPEND lines "${n} ${p}\n")
  endforeach()
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

index_lines(Tone_000 1 programs) # program numbers count from 1
index_lines(Drum_000 0 drums)    # drum keys are the MIDI note numbers
string(CONCAT index "# made by build_patches.cmake from ${FREEPATS}\n" "${programs}"
       "129 begin_multipatch\n" "${drums}" "end_multipatch\n")
file(WRITE ${WORK}/default.cfg "${index}")

file(REMOVE ${OUT})
execute_process(COMMAND ${PAT2DAT} -o ${OUT} ${WORK}/default.cfg ${TUNES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "can't find|Error|rror reading")
  file(REMOVE ${OUT})
  message(FATAL_ERROR "pat2dat could not build the patch set:\n${out}${err}")
endif()
