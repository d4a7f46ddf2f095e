# What the desktop needs: the menu entry, its icon and the screensaver framework's
# settings for the program.

# The menu entry starts the program by its full path (Debian has no /usr/games on
# root's PATH). The path is known only when installing: cpack installs under /usr, a
# plain install under its prefix, so the entry is made then.
if(IS_ABSOLUTE "${DNASAVER_PROGRAM_DIR}")
  set(dnasaver_program_folder "${DNASAVER_PROGRAM_DIR}")
else()
  set(dnasaver_program_folder "\${CMAKE_INSTALL_PREFIX}/${DNASAVER_PROGRAM_DIR}")
endif()
install(CODE "
  set(DNASAVER_PROGRAM_PATH \"${dnasaver_program_folder}/dnasaver\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/data/dnasaver.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/dnasaver.desktop\" @ONLY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dnasaver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon, drawn by the README pictures' tool (screen_pictures) from the window's
# own renderer.
foreach(size 48 128)
  install(FILES data/icons/dnasaver-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME dnasaver.png)
endforeach()

# The label, description and show choice in the settings of the screensaver framework
# that names its window in XSCREENSAVER_WINDOW.
install(FILES data/dnasaver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
