# web.cmake: the game for the browser, compiled to WebAssembly with emscripten (scripts/web
# sets it up and runs `emcmake cmake`). The game's rules and the simulator are the very
# sources the Linux build compiles; the machine side of the page is src/web/.
#
# Needs HOPLARK_WEB_ROOTS (Allegro 4.4, libpng and zlib built for WebAssembly) and
# HOPLARK_HOST_BUILD, a Linux build of this project whose asset archive, generated headers,
# native hoplark-sim (for the parity test) and rendered tunes are used as they are.
#
# What build-web/ gets:
#   hoplark.js, hoplark.wasm, hoplark.data   the page's program (target hoplark-web) and the
#                       archive, preloaded at /hoplark.dat in emscripten's file system
#   index.html ...      every file of src/web/page/, copied as it is
#   tunes/              the tunes rendered by the Linux build (HOPLARK_HOST_BUILD/tunes)
#   hoplark-sim.js, hoplark.dat   the simulator for node (target hoplark-sim):
#                       `node build-web/hoplark-sim.js ARGS` is hoplark-sim
#   hoplark-<version>-web.zip   everything a web game site needs, index.html at its top
#                       (target hoplark_web_zip; web_zip_extra below lists further files)
#
# For the page's developer:
#   src/web/*.cpp       the page's machine side (platform.h's other half, beside the virtual
#                       clock of src/vclock), compiled with the game's warning flags; the
#                       target hoplark-web exists as soon as there is one
#   src/web/*.js        each passed to the link with --js-library
#   src/web/exports.txt the C functions the page calls, one a line ('#' starts a comment),
#                       as written in C (extern "C" names, no leading underscore); they are
#                       exported with main as Module._NAME (call them directly: under
#                       Asyncify, Module.ccall while main is suspended closes the page)
#   src/web/runtime-exports.txt  likewise, emscripten's runtime methods the page uses
#   tests/web/*.test.mjs  the page's tests: ctest runs each with node (test web.page.NAME,
#                       label web, in build-web/), with HOPLARK_WEB_BUILD (this folder),
#                       HOPLARK_SOURCE_DIR, HOPLARK_HOST_BUILD and CHROMIUM (Debian's
#                       chromium, for playwright-core's executablePath); their npm packages
#                       are tests/web/package.json's, pinned by its package-lock.json
#                       (scripts/web --test runs `npm ci` there, and node finds
#                       tests/web/node_modules from the test's own folder). A test serves
#                       build-web/ itself, on 127.0.0.1 only, and fails with a non-zero
#                       status.

if(NOT HOPLARK_HOST_BUILD OR NOT EXISTS ${HOPLARK_HOST_BUILD}/hoplark.dat)
  message(FATAL_ERROR "HOPLARK_HOST_BUILD must name a Linux build with hoplark.dat (scripts/web)")
endif()
set(host ${HOPLARK_HOST_BUILD})

# Libraries built again (a new version or emscripten: new prefixes) are looked up afresh.
if(NOT "${HOPLARK_WEB_ROOTS}" STREQUAL "${HOPLARK_WEB_ROOTS_SEARCHED}")
  foreach(v WEB_ALLEGRO_INCLUDE WEB_ALLEGRO_LIB WEB_LOADPNG_LIB WEB_PNG_LIB WEB_Z_LIB)
    unset(${v} CACHE)
  endforeach()
  set(HOPLARK_WEB_ROOTS_SEARCHED "${HOPLARK_WEB_ROOTS}" CACHE INTERNAL "")
endif()
# Emscripten's toolchain looks only inside its own system root unless told otherwise.
set(web_find PATHS ${HOPLARK_WEB_ROOTS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(WEB_ALLEGRO_INCLUDE allegro.h PATH_SUFFIXES include ${web_find} REQUIRED)
find_library(WEB_ALLEGRO_LIB NAMES alleg PATH_SUFFIXES lib ${web_find} REQUIRED)
find_library(WEB_LOADPNG_LIB NAMES loadpng PATH_SUFFIXES lib ${web_find} REQUIRED)
find_library(WEB_PNG_LIB NAMES png16 PATH_SUFFIXES lib ${web_find} REQUIRED)
find_library(WEB_Z_LIB NAMES z PATH_SUFFIXES lib ${web_find} REQUIRED)
add_library(web_allegro INTERFACE)
target_include_directories(web_allegro INTERFACE ${WEB_ALLEGRO_INCLUDE})
target_compile_definitions(web_allegro INTERFACE ALLEGRO_NO_MAGIC_MAIN)
target_link_libraries(web_allegro INTERFACE ${WEB_ALLEGRO_LIB})

# The game's rules and state, the virtual clock its timers run on in the browser too
# (Allegro's own timer needs threads), and the simulator for node: the same arguments give
# the same bytes as the Linux hoplark-sim. The files it names are the machine's own
# (NODERAWFS: relative to the folder it runs in); the archive is read beside hoplark-sim.js,
# as the Linux simulator reads it beside itself (emscripten's embedded files cannot be had
# with NODERAWFS). Shots as PNG go through loadpng on libpng and zlib built from Debian's
# sources, the versions Debian's own libraries have.
set(hoplark_allegro web_allegro)
set(hoplark_generated ${host}/generated)
set(hoplark_sim_libs ${WEB_LOADPNG_LIB} ${WEB_PNG_LIB} ${WEB_Z_LIB})
set(hoplark_sim_path sim/sim_path_node.cpp)
include(${PROJECT_SOURCE_DIR}/cmake/game_targets.cmake)
# SINGLE_FILE: the program's WebAssembly inside hoplark-sim.js (node 18 and later would
# otherwise fetch() the .wasm by its path, which fails).
target_link_options(hoplark-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/hoplark.dat
  COMMAND ${CMAKE_COMMAND} -E copy ${host}/hoplark.dat ${CMAKE_BINARY_DIR}/hoplark.dat
  DEPENDS ${host}/hoplark.dat
  VERBATIM)
add_custom_target(hoplark_sim_archive ALL DEPENDS ${CMAKE_BINARY_DIR}/hoplark.dat)

# The page's program. Full Asyncify: the game's own loops run as on the desktop, and a
# present awaits the browser's next animation frame. No threads, so no SharedArrayBuffer
# and no special headers on the server. (-o .html is never used: emscripten's HTML
# minifier crashes at -O2; the page is src/web/page/index.html.)
file(GLOB web_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
file(GLOB web_libraries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*.js)
file(GLOB_RECURSE page_files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src/web/page
  ${PROJECT_SOURCE_DIR}/src/web/page/*)
list(SORT page_files)

# hoplark_web_names(VAR FILE): the names listed in FILE, one a line, '#' comments, into VAR.
function(hoplark_web_names var file)
  set(names)
  if(EXISTS ${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines)
    foreach(line ${lines})
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line)
        list(APPEND names ${line})
      endif()
    endforeach()
  endif()
  set(${var} ${names} PARENT_SCOPE)
endfunction()
hoplark_web_names(web_exports ${PROJECT_SOURCE_DIR}/src/web/exports.txt)
hoplark_web_names(web_runtime_exports ${PROJECT_SOURCE_DIR}/src/web/runtime-exports.txt)
set(HOPLARK_WEB_EXPORTS _main)
foreach(name ${web_exports})
  list(APPEND HOPLARK_WEB_EXPORTS _${name})
endforeach()
list(JOIN HOPLARK_WEB_EXPORTS "," exports_joined)
list(JOIN web_runtime_exports "," runtime_joined)

# The files of the page in build-web/, and those the zip takes (its order fixed).
set(web_outputs hoplark.js hoplark.wasm hoplark.data)
set(web_zip_files ${page_files} ${web_outputs})

if(web_sources)
  add_executable(hoplark-web ${web_sources})
  set_target_properties(hoplark-web PROPERTIES OUTPUT_NAME hoplark)
  target_compile_options(hoplark-web PRIVATE ${HOPLARK_WARNINGS})
  target_link_libraries(hoplark-web PRIVATE hoplark_vclock hoplark_game)
  target_link_options(hoplark-web PRIVATE -O2 -sENVIRONMENT=web -sASYNCIFY=1
    -sALLOW_MEMORY_GROWTH=1 "-sEXPORTED_FUNCTIONS=${exports_joined}"
    "--preload-file=${host}/hoplark.dat@/hoplark.dat")
  if(runtime_joined)
    target_link_options(hoplark-web PRIVATE "-sEXPORTED_RUNTIME_METHODS=${runtime_joined}")
  endif()
  foreach(library ${web_libraries})
    target_link_options(hoplark-web PRIVATE "--js-library=${library}")
  endforeach()
  set_property(TARGET hoplark-web APPEND PROPERTY LINK_DEPENDS ${web_libraries}
    ${host}/hoplark.dat)

  # The page's own files beside the program, as they are.
  set(page_copies)
  foreach(f ${page_files})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/web/page/${f} ${CMAKE_BINARY_DIR}/${f}
      DEPENDS ${PROJECT_SOURCE_DIR}/src/web/page/${f}
      VERBATIM)
    list(APPEND page_copies ${CMAKE_BINARY_DIR}/${f})
  endforeach()
  # The page's icon, drawn from player 1's picture as the desktop's icons are (its mask colour
  # transparent, nearest-neighbour scaling), with no time stamp in the file.
  find_program(HOPLARK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/favicon.png
    COMMAND ${HOPLARK_CONVERT} ${PROJECT_SOURCE_DIR}/assets/pictures/tavek.xpm
            -transparent "#FF00FF" -filter point -resize 32x32! -strip
            -define png:exclude-chunks=date,time ${CMAKE_BINARY_DIR}/favicon.png
    DEPENDS ${PROJECT_SOURCE_DIR}/assets/pictures/tavek.xpm
    COMMENT "Drawing the page's icon"
    VERBATIM)
  list(APPEND page_copies ${CMAKE_BINARY_DIR}/favicon.png)
  list(APPEND web_zip_files favicon.png)
  add_custom_target(hoplark_page ALL DEPENDS ${page_copies})
endif()

# The tunes: the Linux build renders them (its target hoplark_tunes, assets/) into
# HOPLARK_HOST_BUILD/tunes, the Ogg files and their manifest; the page fetches them from
# build-web/tunes/ after the first key or tap.
file(GLOB tune_files CONFIGURE_DEPENDS RELATIVE ${host} ${host}/tunes/*)
list(SORT tune_files)
set(tune_copies)
foreach(f ${tune_files})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${host}/${f} ${CMAKE_BINARY_DIR}/${f}
    DEPENDS ${host}/${f}
    VERBATIM)
  list(APPEND tune_copies ${CMAKE_BINARY_DIR}/${f})
endforeach()
add_custom_target(hoplark_web_tunes ALL DEPENDS ${tune_copies})
list(APPEND web_zip_files ${tune_files})

# hoplark-<version>-web.zip: the page with index.html at the top, as web game sites take
# it, the tunes and the licences, always in the same order and with the same times (only
# the zip's record of each file's change time, which libarchive writes, differs). web_zip_extra lists further files (absolute paths; a
# file made by a custom command of this folder is made first), packed at the zip's top.
# As the Windows zip: the game's licence (LICENSE.txt) and every licence of what comes with
# it in full (COPYING.txt, cmake/licences.cmake).
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/web-zip/LICENSE.txt COPYONLY)
include(${PROJECT_SOURCE_DIR}/cmake/licences.cmake)
hoplark_licence_file(${CMAKE_BINARY_DIR}/web-zip/COPYING.txt WEB ROOTS ${HOPLARK_WEB_ROOTS})
set(web_zip_extra ${CMAKE_BINARY_DIR}/web-zip/LICENSE.txt ${CMAKE_BINARY_DIR}/web-zip/COPYING.txt)
if(TARGET hoplark-web)
  set(web_zip_name hoplark-${PROJECT_VERSION}-web.zip)
  set(stage ${CMAKE_BINARY_DIR}/web-zip/stage)
  set(zip_list ${CMAKE_BINARY_DIR}/web-zip/files.txt)
  set(zip_names ${web_zip_files})
  foreach(f ${web_zip_extra})
    get_filename_component(name ${f} NAME)
    list(APPEND zip_names ${name})
  endforeach()
  list(JOIN zip_names "\n" zip_lines)
  file(WRITE ${zip_list} "${zip_lines}\n")
  add_custom_target(hoplark_web_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/tunes
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR} "-DFILES=${web_zip_files}"
            "-DEXTRA=${web_zip_extra}" -DTO=${stage} -P ${CMAKE_CURRENT_LIST_DIR}/web_stage.cmake
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC
            ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${web_zip_name} --format=zip
            "--mtime=2000-01-01 00:00:00 UTC" --files-from=${zip_list}
    DEPENDS ${web_zip_extra}
    COMMENT "Packing ${web_zip_name}"
    VERBATIM)
  add_dependencies(hoplark_web_zip hoplark-web hoplark_page hoplark_web_tunes)
endif()

enable_testing()
add_subdirectory(tests/web)
