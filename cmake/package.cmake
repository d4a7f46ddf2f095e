# The Debian package: `cpack -G DEB` in a build configured with
# -DDNASAVER_PROGRAM_DIR=games makes dnasaver_VERSION_ARCH.deb, with the program in
# /usr/games as Debian's games have it.
set(DNASAVER_MAINTAINER "dnasaver maintainers <maintainers@users.noreply.c-seed-8531137c.example>"
    CACHE STRING "Name and address the package gives as its maintainer")

set(CPACK_PACKAGE_NAME dnasaver)
set(CPACK_PACKAGE_VENDOR "dnasaver maintainers")
set(CPACK_PACKAGE_CONTACT "${DNASAVER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen DNA screensaver for text terminals")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DNASAVER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description only: CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "dnasaver fills an 80x25 text screen with a stream of base letters, draws a
large DNA over them and offers six shows: letter streams, scattered molecule
names and a framed credits box. It can serve as an idle screen for tmux or
GNU screen, and in a window of its own as the desktop's screensaver.")
# The linked libraries come from dpkg-shlibdeps. SDL2 is opened only when show C
# starts or a window opens, so no tool can see it: it is named here. The window's
# font is built into the program.
# CPack finds the libraries with dpkg-shlibdeps (package dpkg-dev) and file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")

# The changelog in Debian's form, dated by the commit (or SOURCE_DATE_EPOCH, which the
# package commands set from it), so that every build of one commit writes the same file.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DNASAVER_RELEASE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${CMAKE_CURRENT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE DNASAVER_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT DNASAVER_RELEASE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP DNASAVER_RELEASE_EPOCH "%s" UTC)
  endif()
endif()
# string(TIMESTAMP) formats no given time, only now or SOURCE_DATE_EPOCH's.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${DNASAVER_RELEASE_EPOCH}")
string(TIMESTAMP DNASAVER_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(saved_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
endif()
configure_file(docs/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz
                   COMMAND gzip -9 -n -c changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(package_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT DNASAVER_HARDENING)
  message(STATUS "Built without -DDNASAVER_HARDENING=ON: the Debian package wants it")
endif()
if(NOT DNASAVER_PROGRAM_DIR STREQUAL "games")
  message(STATUS "The program installs to ${DNASAVER_PROGRAM_DIR}; the Debian package wants -DDNASAVER_PROGRAM_DIR=games")
endif()
include(CPack)
