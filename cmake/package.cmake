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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "full-screen DNA screensaver for text terminals
 dnasaver fills an 80x25 text screen with a stream of base letters, draws a
 large DNA over them and offers six shows: letter streams, scattered molecule
 names and a framed credits box. It can serve as an idle screen for tmux or
 GNU screen.")
# The linked libraries come from dpkg-shlibdeps. SDL2 is opened only when show C
# starts or a window opens, so no tool can see it: it is named here, as is the
# package of the console font the window draws its characters in.
# CPack finds the libraries with dpkg-shlibdeps (package dpkg-dev) and file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0, console-setup-linux")

if(NOT DNASAVER_PROGRAM_DIR STREQUAL "games")
  message(STATUS "The program installs to ${DNASAVER_PROGRAM_DIR}; the Debian package wants -DDNASAVER_PROGRAM_DIR=games")
endif()
include(CPack)
