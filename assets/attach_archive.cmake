# Makes the game executable OUT from the linked BARE and the asset archive DAT, when OUT is
# missing or older than either: BARE is copied (or, with STRIP set, stripped into the copy),
# then `exedat -c` appends the archive, and the copy replaces OUT.
#
#   cmake -DBARE=file -DDAT=file -DOUT=file -DEXEDAT=exedat [-DSTRIP=strip]
#         -P attach_archive.cmake

if(EXISTS ${OUT} AND NOT ${BARE} IS_NEWER_THAN ${OUT} AND NOT ${DAT} IS_NEWER_THAN ${OUT})
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}${err}")
  endif()
endfunction()

get_filename_component(name ${OUT} NAME)
message(STATUS "Appending the asset archive to ${name}")
file(REMOVE ${OUT}.tmp)
if(STRIP)
  run(${STRIP} --remove-section=.comment --remove-section=.note -o ${OUT}.tmp ${BARE})
else()
  file(COPY_FILE ${BARE} ${OUT}.tmp)
endif()
run(${EXEDAT} -c ${OUT}.tmp ${DAT})
file(RENAME ${OUT}.tmp ${OUT})
