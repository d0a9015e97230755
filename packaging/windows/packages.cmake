# packages.cmake: the Windows build's zip and installer (target windows_packages, built by
# scripts/windows after the game): the game, its patch set, the game's licence
# (LICENSE.txt), every licence of what comes with it in full (COPYING.txt,
# cmake/licences.cmake, with the WINDOWS set of the libraries linked into hoplark.exe) and
# a README for Windows players, all with Windows' CRLF line ends, staged in packages/stage
# and packed as
#   hoplark-<version>-windows-x64.zip        (a folder hoplark-<version>/ inside)
#   hoplark-<version>-setup-x64.exe          (NSIS, hoplark.nsi)
set(pkg ${CMAKE_BINARY_DIR}/packages)
set(stage ${pkg}/stage)
set(zip_name hoplark-${PROJECT_VERSION}-windows-x64.zip)
set(setup_name hoplark-${PROJECT_VERSION}-setup-x64.exe)
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${pkg}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${pkg}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
include(${PROJECT_SOURCE_DIR}/cmake/licences.cmake)
# The linker's map of the game (hoplark.exe is hoplark-bare.exe with its archive attached):
# the licence file's list of the libraries built into the game is checked against it.
set(link_map ${CMAKE_BINARY_DIR}/hoplark-bare.map)
target_link_options(hoplark-bare PRIVATE -Wl,-Map=${link_map})
hoplark_licence_file(${pkg}/COPYING.txt CRLF WINDOWS ROOTS ${HOPLARK_WIN_ROOTS}
  LINK_MAP ${link_map} DEPENDS hoplark-bare)
find_program(HOPLARK_MAKENSIS makensis REQUIRED)
add_custom_target(windows_packages
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${pkg}/hoplark-${PROJECT_VERSION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/hoplark.exe ${CMAKE_BINARY_DIR}/patches.dat
          ${pkg}/README.txt ${pkg}/LICENSE.txt ${pkg}/COPYING.txt ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${stage} ${pkg}/hoplark-${PROJECT_VERSION}
  COMMAND ${CMAKE_COMMAND} -E chdir ${pkg} ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${zip_name}
          --format=zip hoplark-${PROJECT_VERSION}
  COMMAND ${HOPLARK_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
          -DOUTFILE=${CMAKE_BINARY_DIR}/${setup_name} ${CMAKE_CURRENT_LIST_DIR}/hoplark.nsi
  DEPENDS hoplark ${pkg}/COPYING.txt
  COMMENT "Packing ${zip_name} and ${setup_name}"
  VERBATIM)
