# What a Windows user downloads: the installer, dnasaver-setup.exe, made with
# Debian's nsis from data/windows/dnasaver.nsi.in, and a .zip with the screensaver, its
# licence and a read-me for installing it by hand. Both come with every build where
# makensis and zip are found, and both are the same bytes from two builds of one commit.
set(DNASAVER_SCR ${CMAKE_BINARY_DIR}/dnasaver.scr)
# Windows' own line ends, so that every editor shows the texts' lines.
set(DNASAVER_LICENSE_TEXT ${CMAKE_BINARY_DIR}/LICENSE.txt)
configure_file(LICENSE ${DNASAVER_LICENSE_TEXT} NEWLINE_STYLE CRLF)
set(DNASAVER_README_TEXT ${CMAKE_BINARY_DIR}/README.txt)
configure_file(data/windows/README.txt.in ${DNASAVER_README_TEXT} @ONLY NEWLINE_STYLE CRLF)

find_program(DNASAVER_MAKENSIS makensis)
if(DNASAVER_MAKENSIS)
  set(DNASAVER_INSTALLER ${CMAKE_BINARY_DIR}/dnasaver-setup.exe)
  configure_file(data/windows/dnasaver.nsi.in ${CMAKE_BINARY_DIR}/dnasaver.nsi @ONLY)
  add_custom_command(OUTPUT ${DNASAVER_INSTALLER}
                     COMMAND ${DNASAVER_MAKENSIS} -V2 $<$<BOOL:${DNASAVER_WERROR}>:-WX> -INPUTCHARSET UTF8
                             ${CMAKE_BINARY_DIR}/dnasaver.nsi
                     DEPENDS dnasaver_scr ${CMAKE_BINARY_DIR}/dnasaver.nsi ${DNASAVER_LICENSE_TEXT}
                             ${DNASAVER_ICON}
                     COMMENT "Making the installer, dnasaver-setup.exe")
  add_custom_target(dnasaver_installer ALL DEPENDS ${DNASAVER_INSTALLER})
else()
  message(STATUS "makensis not found (package nsis): the installer is left out")
endif()

find_program(DNASAVER_ZIP zip)
if(DNASAVER_ZIP)
  set(DNASAVER_ZIP_FILE ${CMAKE_BINARY_DIR}/dnasaver-${PROJECT_VERSION}-windows.zip)
  add_custom_command(OUTPUT ${DNASAVER_ZIP_FILE}
                     COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/make_zip.sh ${DNASAVER_ZIP_FILE} ${CMAKE_SOURCE_DIR}
                             ${DNASAVER_SCR} ${DNASAVER_LICENSE_TEXT} ${DNASAVER_README_TEXT}
                     DEPENDS dnasaver_scr cmake/make_zip.sh ${DNASAVER_LICENSE_TEXT} ${DNASAVER_README_TEXT}
                     COMMENT "Making dnasaver-${PROJECT_VERSION}-windows.zip")
  add_custom_target(dnasaver_zip ALL DEPENDS ${DNASAVER_ZIP_FILE})
else()
  message(STATUS "zip not found (package zip): the .zip is left out")
endif()
