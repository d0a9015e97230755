# game_targets.cmake: the targets every build makes from the same sources, on Linux, on
# Windows and for the browser alike: the game's rules and state (hoplark_game), the virtual
# clock (hoplark_vclock), the simulator's library and program (hoplark_sim, hoplark-sim),
# and the list of the desktop machine files Linux and Windows share.
#
# The including file sets first:
#   hoplark_allegro     the target that brings Allegro's headers and library
#   hoplark_generated   the folder of the generated headers (the archive's index, the icons)
#   hoplark_sim_libs    what the simulator links besides: loadpng, libpng, zlib
#   hoplark_sim_path    the simulator's file paths: sim/sim_path.cpp, or sim_path_node.cpp
#                       under node
# and adds to these targets afterwards whatever is its own (target_sources,
# target_compile_definitions...).

# The game's own sources (src/game: its rules, state and steps, and the archive's loading),
# compiled once and linked with either seam: Allegro's real timer thread (the desktop) or the
# virtual clock (the simulator, the tests, the benchmarks, the browser).
file(GLOB hoplark_game_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/game/*.cpp)
add_library(hoplark_game STATIC ${hoplark_game_sources})
target_include_directories(hoplark_game PUBLIC ${PROJECT_SOURCE_DIR}/src/game ${hoplark_generated})
target_compile_options(hoplark_game PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark_game PUBLIC ${hoplark_allegro})
target_compile_definitions(hoplark_game PUBLIC HOPLARK_VERSION="${PROJECT_VERSION}")

# The virtual clock (src/vclock): the timer half of the seam on a clock that code moves, for
# the simulator and the browser.
add_library(hoplark_vclock STATIC ${PROJECT_SOURCE_DIR}/src/vclock/vclock.cpp)
target_include_directories(hoplark_vclock PUBLIC ${PROJECT_SOURCE_DIR}/src/vclock)
target_compile_options(hoplark_vclock PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark_vclock PUBLIC hoplark_game)

# The simulator library: the rest of the seam on the virtual clock (keys, samples, the
# display's calls), and one match on it (hoplark-sim, the tests and the benchmarks link it).
add_library(hoplark_sim STATIC ${PROJECT_SOURCE_DIR}/sim/platform_virtual.cpp
  ${PROJECT_SOURCE_DIR}/sim/simmatch.cpp)
target_include_directories(hoplark_sim PUBLIC ${PROJECT_SOURCE_DIR}/sim)
target_compile_options(hoplark_sim PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark_sim PUBLIC hoplark_vclock hoplark_game ${hoplark_sim_libs})

add_executable(hoplark-sim ${PROJECT_SOURCE_DIR}/sim/sim_main.cpp
  ${PROJECT_SOURCE_DIR}/${hoplark_sim_path})
target_compile_options(hoplark-sim PRIVATE ${HOPLARK_WARNINGS})
target_link_libraries(hoplark-sim PRIVATE hoplark_sim)

# The desktop's machine files that Linux and Windows share (src/machine: start-up, the seam on
# Allegro's timer thread, sound, the display, the gamepads); each adds its own folder
# (src/machine/x11, src/machine/win).
set(hoplark_machine_sources)
foreach(name startup platform_allegro sound display gamepad padscript frame_limit keyboard
    clock refresh)
  list(APPEND hoplark_machine_sources ${PROJECT_SOURCE_DIR}/src/machine/${name}.cpp)
endforeach()
