# windows.cmake: the game for 64-bit Windows, cross-compiled with MinGW-w64 (scripts/windows
# sets it up). The game's rules and the simulator are the very sources the Linux build
# compiles; the machine side takes src/machine/win/ where Linux takes X11, ALSA and D-Bus.
#
# Needs HOPLARK_WIN_ROOTS (the static Allegro, SDL2 and libpng built for Windows) and
# HOPLARK_HOST_BUILD, a Linux build of this project whose asset archive, patch set and
# generated headers are used as they are (the archive's format is the same on Windows).

if(NOT HOPLARK_HOST_BUILD OR NOT EXISTS ${HOPLARK_HOST_BUILD}/hoplark.dat)
  message(FATAL_ERROR "HOPLARK_HOST_BUILD must name a Linux build with hoplark.dat (scripts/windows)")
endif()
set(host ${HOPLARK_HOST_BUILD})

# Libraries built again (a new version or patch: new prefixes) are looked up afresh.
if(NOT "${HOPLARK_WIN_ROOTS}" STREQUAL "${HOPLARK_WIN_ROOTS_SEARCHED}")
  foreach(v WIN_ALLEGRO_INCLUDE WIN_ALLEGRO_LIB WIN_LOADPNG_LIB WIN_PNG_LIB WIN_Z_LIB
      WIN_SDL2_INCLUDE WIN_SDL2_LIB)
    unset(${v} CACHE)
  endforeach()
  set(HOPLARK_WIN_ROOTS_SEARCHED "${HOPLARK_WIN_ROOTS}" CACHE INTERNAL "")
endif()

# Allegro, static, with its DirectX and Windows libraries.
find_path(WIN_ALLEGRO_INCLUDE allegro.h REQUIRED)
find_library(WIN_ALLEGRO_LIB NAMES alleg44 alleg REQUIRED)
find_library(WIN_LOADPNG_LIB NAMES loadpng REQUIRED)
find_library(WIN_PNG_LIB NAMES png16 png REQUIRED)
find_library(WIN_Z_LIB NAMES libz.a z REQUIRED)
add_library(win_allegro INTERFACE)
target_include_directories(win_allegro INTERFACE ${WIN_ALLEGRO_INCLUDE})
target_compile_definitions(win_allegro INTERFACE ALLEGRO_STATICLINK)
target_link_libraries(win_allegro INTERFACE ${WIN_ALLEGRO_LIB} kernel32 user32 gdi32 comdlg32
  ole32 dinput ddraw dxguid winmm dsound)

# SDL2, static, for the pads; Allegro's WinMain is the entry, not SDL's.
find_path(WIN_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
find_library(WIN_SDL2_LIB NAMES SDL2 REQUIRED)
add_library(win_sdl2 INTERFACE)
target_include_directories(win_sdl2 INTERFACE ${WIN_SDL2_INCLUDE})
target_compile_definitions(win_sdl2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(win_sdl2 INTERFACE ${WIN_SDL2_LIB} m imm32 oleaut32 version uuid advapi32
  setupapi shell32 dinput8 ole32 gdi32 user32 winmm cfgmgr32)

# No DLLs of the compiler's: everything it brings is linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# The game's rules, the virtual clock and the simulator, as every build makes them.
set(hoplark_allegro win_allegro)
set(hoplark_generated ${host}/generated)
set(hoplark_sim_libs ${WIN_LOADPNG_LIB} ${WIN_PNG_LIB} ${WIN_Z_LIB})
set(hoplark_sim_path sim/sim_path.cpp)
include(${PROJECT_SOURCE_DIR}/cmake/game_targets.cmake)

# The machine side: the files every system shares, and Windows' own.
file(GLOB win_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/machine/win/*.cpp)
list(REMOVE_ITEM win_sources ${PROJECT_SOURCE_DIR}/src/machine/win/posix_win.cpp)
add_library(hoplark_platform STATIC ${hoplark_machine_sources} ${win_sources})
target_include_directories(hoplark_platform PUBLIC src/machine)
target_compile_options(hoplark_platform PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark_platform PUBLIC hoplark_game win_sdl2)

# The icon, from the same picture and in the same way as the Linux icons, at the sizes
# Windows asks for; the resources.
set(HOPLARK_ICO ${CMAKE_BINARY_DIR}/generated/hoplark.ico)
set(ico_sizes 16 24 32 48 64 128 256)
set(ico_layers)
foreach(size ${ico_sizes})
  list(APPEND ico_layers "(" -clone 0 -resize ${size}x${size} ")")
endforeach()
find_program(HOPLARK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${HOPLARK_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${HOPLARK_CONVERT} ${PROJECT_SOURCE_DIR}/assets/pictures/tavek.xpm
          -transparent "#FF00FF" -filter point ${ico_layers} -delete 0 -strip ${HOPLARK_ICO}
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/pictures/tavek.xpm
  COMMENT "Drawing the Windows icon"
  VERBATIM)
add_custom_target(hoplark_ico DEPENDS ${HOPLARK_ICO})
set(HOPLARK_MANIFEST ${PROJECT_SOURCE_DIR}/src/machine/win/hoplark.manifest)
configure_file(src/machine/win/hoplark.rc.in ${CMAKE_BINARY_DIR}/generated/hoplark.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/hoplark.rc PROPERTIES
  OBJECT_DEPENDS "${HOPLARK_ICO};${HOPLARK_MANIFEST}")

# The game: a windowed program (no console of its own), its archive appended as on Linux.
add_executable(hoplark-bare WIN32 src/machine/main.cpp ${CMAKE_BINARY_DIR}/generated/hoplark.rc)
add_dependencies(hoplark-bare hoplark_ico)
target_compile_options(hoplark-bare PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark-bare PRIVATE hoplark_platform)
find_program(HOPLARK_EXEDAT exedat REQUIRED)
add_custom_target(hoplark ALL
  COMMAND ${CMAKE_COMMAND} -DDAT=${host}/hoplark.dat -DEXEDAT=${HOPLARK_EXEDAT}
          -DSTRIP=${CMAKE_STRIP} -DBARE=$<TARGET_FILE:hoplark-bare>
          -DOUT=${CMAKE_BINARY_DIR}/hoplark.exe -P ${PROJECT_SOURCE_DIR}/assets/attach_archive.cmake
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${host}/patches.dat ${CMAKE_BINARY_DIR}/patches.dat
  VERBATIM)
add_dependencies(hoplark hoplark-bare)

# The simulator, a console program with its own main. It writes bytes as on Linux
# (posix_win.cpp: no CR is added before each LF), so both print the same bytes.
target_compile_definitions(hoplark_sim PUBLIC ALLEGRO_NO_MAGIC_MAIN)
target_sources(hoplark-sim PRIVATE src/machine/win/posix_win.cpp)
target_compile_options(hoplark-sim PRIVATE -include ${PROJECT_SOURCE_DIR}/src/machine/win/posix_win.h)
# It reads the archive beside itself.
add_custom_command(TARGET hoplark-sim POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${host}/hoplark.dat ${CMAKE_BINARY_DIR}/hoplark.dat
  VERBATIM)


# For the tests only: the game with the address space below 4 GB reserved before it starts
# (tests/windows/high_heap.cpp), in build-windows/tests/.
add_executable(hoplark-high-heap-bare WIN32 src/machine/main.cpp tests/windows/high_heap.cpp
  ${CMAKE_BINARY_DIR}/generated/hoplark.rc)
add_dependencies(hoplark-high-heap-bare hoplark_ico)
target_compile_options(hoplark-high-heap-bare PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark-high-heap-bare PRIVATE hoplark_platform)
add_custom_target(hoplark-high-heap ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
  COMMAND ${CMAKE_COMMAND} -DDAT=${host}/hoplark.dat -DEXEDAT=${HOPLARK_EXEDAT}
          -DBARE=$<TARGET_FILE:hoplark-high-heap-bare>
          -DOUT=${CMAKE_BINARY_DIR}/tests/hoplark-high-heap.exe
          -P ${PROJECT_SOURCE_DIR}/assets/attach_archive.cmake
  VERBATIM)
add_dependencies(hoplark-high-heap hoplark-high-heap-bare)

include(${PROJECT_SOURCE_DIR}/packaging/windows/packages.cmake)
