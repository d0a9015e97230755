# install.cmake: where `cmake --install` puts the game on a Debian system, and the Debian
# package that `cpack -G DEB` (scripts/package) makes from the same rules.
#
#   <prefix>/games/hoplark                            the game, with its archive attached
#   <prefix>/share/games/hoplark/patches.dat          the MIDI patch set the game looks for
#   <prefix>/share/applications/hoplark.desktop       the menu entry
#   <prefix>/share/icons/hicolor/NxN/apps/hoplark.png player 1's character, N = 32 ... 256
#   <prefix>/share/man/man6/hoplark.6.gz              the manual page
#   <prefix>/share/metainfo/example.hoplark.hoplark.metainfo.xml   for software centres
#   <prefix>/share/doc/hoplark/README.md
#   <prefix>/share/doc/hoplark/copyright              licences (Debian's copyright format)
#   <prefix>/share/doc/hoplark/changelog.Debian.gz    the package's changelog
#
# The game finds patches.dat beside itself or in ../share/games/hoplark, so the installed
# tree works wherever the prefix is. The executable is installed as it was built: a
# Release build is stripped before its archive is attached (assets/CMakeLists.txt), and
# nothing may strip it afterwards, which would throw the archive away.

# Installing (and so cpack) takes the build as it is and builds nothing first: the
# package test packs the tree that ctest is testing, and scripts/package builds before it
# packs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(pkg_src ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

# The package is named after the project version (the title block draws it too, from
# HOPLARK_VERSION). The changelog and the software-centre entry are release histories,
# each entry a version with its own date and words written when it is released, so they
# are checked rather than filled in: the newest entry of each must be this version.
file(STRINGS ${pkg_src}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^hoplark \\(${PROJECT_VERSION}-1\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${changelog_top}\", not with an "
                      "entry for version ${PROJECT_VERSION}-1: add one")
endif()
file(STRINGS ${pkg_src}/hoplark.metainfo.xml release_top REGEX "<release " LIMIT_COUNT 1)
string(STRIP "${release_top}" release_top)
if(NOT release_top MATCHES "<release version=\"${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "the newest release in packaging/hoplark.metainfo.xml is "
                      "\"${release_top}\", not version ${PROJECT_VERSION}: add one")
endif()

# Icons: player 1's standing picture, its mask colour made transparent, scaled up with
# nearest-neighbour so the pixel art stays sharp. Dates are left out of the PNGs so two
# builds give the same bytes.
set(icon_sizes 32 64 128 256)
set(icons)
foreach(size ${icon_sizes})
  set(icon ${pkg_out}/icons/${size}x${size}/hoplark.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
    COMMAND ${HOPLARK_CONVERT} ${CMAKE_CURRENT_SOURCE_DIR}/assets/pictures/tavek.xpm
            -transparent "#FF00FF" -filter point -resize ${size}x${size} -strip
            -define png:exclude-chunks=date,time PNG32:${icon}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/pictures/tavek.xpm
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icons ${icon})
endforeach()

# The manual page, compressed as Debian wants it: best compression, no name or time stamp.
configure_file(${pkg_src}/hoplark.6.in ${pkg_out}/hoplark.6 @ONLY)
set(man_gz ${pkg_out}/hoplark.6.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${pkg_out}/hoplark.6 ${man_gz}
  DEPENDS ${pkg_out}/hoplark.6
  COMMENT "Compressing the manual page"
  VERBATIM)

# The changelog, compressed the same way.
set(changelog_gz ${pkg_out}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${pkg_src}/changelog ${changelog_gz}
  DEPENDS ${pkg_src}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)

add_custom_target(hoplark_packaging ALL DEPENDS ${icons} ${man_gz} ${changelog_gz})

install(PROGRAMS ${CMAKE_BINARY_DIR}/hoplark DESTINATION games)
install(FILES ${HOPLARK_PATCHES} DESTINATION share/games/hoplark)
# The menu entry names the executable by its full installed path, which is known only
# when installing (cpack installs under /usr whatever the build's prefix is).
install(CODE "
  set(HOPLARK_EXEC \"\${CMAKE_INSTALL_PREFIX}/games/hoplark\")
  configure_file(${pkg_src}/hoplark.desktop.in ${pkg_out}/hoplark.desktop @ONLY)
  file(INSTALL ${pkg_out}/hoplark.desktop
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")")
foreach(size ${icon_sizes})
  install(FILES ${pkg_out}/icons/${size}x${size}/hoplark.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${man_gz} DESTINATION share/man/man6)
install(FILES ${pkg_src}/hoplark.metainfo.xml DESTINATION share/metainfo
        RENAME example.hoplark.hoplark.metainfo.xml)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${pkg_src}/copyright ${changelog_gz}
        DESTINATION share/doc/hoplark)

# The Debian package: hoplark_<version>-1_amd64.deb, installing under /usr. Its
# dependencies are worked out by dpkg-shlibdeps from the libraries the game links
# (Allegro brings ALSA and X11 with it); the patch set is inside the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoplark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brennix)
set(CPACK_PACKAGE_CONTACT "Brennix <games@hoplark.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-screen arcade game for one or two players")
set(CPACK_PACKAGE_DESCRIPTION "Hoplark is a small one-screen arcade game for one or two players at one
keyboard. Enemies drop from the sky or walk in from the sides; run and jump,
stomp them for combos and bonuses, bounce on the corner trampolines, and chase
a coin score that falls as time passes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brennix <games@hoplark.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
