# Packs the staged assets into the game's archive with Allegro's `dat`.
#
#   cmake -DDAT=dat -DSTAGE=dir -DOUT=file.dat -DFILES=die.wav;go.wav;... -P build_archive.cmake
#
# The objects go in, unsorted (-n0), in the order given, their type told by the file's
# ending (.wav sample, .mid tune, .tga colour font, .bmp picture); each is named after its file;
# the file is packed as a whole (-c2); the grabber's file names, dates and grid positions
# are stripped so that every build writes the same bytes. The archive starts from a seed
# that already holds the settings record's fixed properties, which `dat` keeps.

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STAGE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "rror")
    message(FATAL_ERROR "failed: ${ARGN}\n${out}${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

set(tmp ${OUT}.tmp)
file(REMOVE ${tmp})

# The seed: an unpacked datafile ("slh." then "ALL.") holding one object, the settings
# record (type "info", no data), with its name and properties.
set(props "")
foreach(p "NAME=GrabberInfo" "BACK=n" "DITH=n" "RELF=n" "TRAN=n" "XGRD=16" "YGRD=16")
  string(REPLACE "=" ";" kv ${p})
  list(GET kv 0 key)
  list(GET kv 1 value)
  string(LENGTH "${value}" len)
  # property: "prop", its four-letter key, its length as a 32-bit big-endian number, text
  math(EXPR hi "${len} / 8")
  math(EXPR lo "${len} % 8")
  string(APPEND props "prop${key}\\000\\000\\000\\0${hi}${lo}${value}")
endforeach()
execute_process(COMMAND printf "slh.ALL.\\000\\000\\000\\001${props}info\\000\\000\\000\\000\\000\\000\\000\\000"
                OUTPUT_FILE ${tmp} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot write the seed datafile ${tmp}")
endif()

# One call per type (dat takes one -t a call), in the order samples, tunes, fonts,
# pictures, which is the archive's (the check below says so if it is not); run in the
# staging folder with bare file names, so that -k names each object after its file. The
# first call sets the archive's sorting and packing.
set(type_wav -t SAMP)
set(type_mid -t MIDI)
set(type_tga -t FONT)
set(type_bmp -t BMP -bpp 24)
set(options -n0 -c2)
foreach(ext wav mid tga bmp)
  set(batch ${FILES})
  list(FILTER batch INCLUDE REGEX "[.]${ext}$")
  if(batch)
    run(${DAT} ${options} -a ${type_${ext}} -k ${tmp} ${batch})
    set(options)
  endif()
endforeach()

# Rename each object after its file's bare name.
foreach(f ${FILES})
  get_filename_component(n ${f} NAME_WE)
  run(${DAT} ${tmp} ${f} NAME=${n})
endforeach()
run(${DAT} ${tmp} * ORIG= DATE= XPOS= YPOS= XSIZ= YSIZ=)

# Check the order that came out against the order asked for.
run(${DAT} -l ${tmp})
string(REGEX MATCHALL "\n- [A-Z ]+ - [^ ]+" listed "${run_out}")
set(names)
foreach(l ${listed})
  string(REGEX REPLACE ".* - " "" n "${l}")
  list(APPEND names ${n})
endforeach()
list(TRANSFORM FILES REPLACE "[.].*" "" OUTPUT_VARIABLE want)
if(NOT names STREQUAL want)
  message(FATAL_ERROR "archive order is\n  ${names}\nnot\n  ${want}")
endif()

file(RENAME ${tmp} ${OUT})
