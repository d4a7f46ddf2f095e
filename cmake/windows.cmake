# The Windows build, cross-compiled (cmake/mingw-w64.cmake): the show, its console
# model and the VGA picture as on Linux, the console's clock on Windows' own
# (monotonic_clock_windows.cpp), and the Win32 front end. Everything is linked in
# statically: the program imports only Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++
                 # No time stamp in the PE header: two builds of one commit are the same bytes.
                 -Wl,--no-insert-timestamp)
# Windows' headers: Unicode entry points, nothing of the old network or crypto parts,
# and Windows 7's API (the program asks for newer things at run time).
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# No trace of the build's folders in the program.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")

add_library(dnasaver_tone_synth STATIC src/console/sound/tone_synth.cpp)
target_include_directories(dnasaver_tone_synth PUBLIC src)
# The base of every console on the real clock, without the POSIX parts (the ending
# signals and the standard streams).
# The speaker through waveOut.
add_library(dnasaver_real_time STATIC src/console/real_time_console.cpp
                                      src/console/monotonic_clock_windows.cpp
                                      src/console/win32/wave_speaker.cpp)
target_link_libraries(dnasaver_real_time PUBLIC dnasaver_core dnasaver_tone_synth winmm)


# The Win32 front end.
add_library(dnasaver_win32 STATIC
  src/console/win32/win32_console.cpp
  src/console/win32/frame_timer.cpp
  src/console/win32/saver_arguments.cpp
  src/console/win32/saver_settings.cpp
)
target_link_libraries(dnasaver_win32 PUBLIC dnasaver_real_time dnasaver_vga dnasaver_built_in_font
                      gdi32 user32 advapi32)

# The resources: the icon from data/icons' pictures, the version CMake has, the manifest.
set(DNASAVER_ICON ${CMAKE_BINARY_DIR}/dnasaver.ico)
add_custom_command(OUTPUT ${DNASAVER_ICON}
                   COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/make_icon.sh ${DNASAVER_ICON}
                           48=${CMAKE_SOURCE_DIR}/data/icons/dnasaver-48.png
                           128=${CMAKE_SOURCE_DIR}/data/icons/dnasaver-128.png
                   DEPENDS cmake/make_icon.sh data/icons/dnasaver-48.png data/icons/dnasaver-128.png
                   COMMENT "Making the Windows icon from data/icons")
set(DNASAVER_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(DNASAVER_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(DNASAVER_MANIFEST ${CMAKE_BINARY_DIR}/dnasaver.manifest)
configure_file(src/console/win32/dnasaver.manifest ${DNASAVER_MANIFEST} @ONLY)
configure_file(src/console/win32/dnasaver.rc.in ${CMAKE_BINARY_DIR}/dnasaver.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/dnasaver.rc PROPERTIES
                            OBJECT_DEPENDS "${DNASAVER_ICON};${DNASAVER_MANIFEST}")

add_executable(dnasaver_scr WIN32 src/show/windows_main.cpp ${CMAKE_BINARY_DIR}/dnasaver.rc)
set_target_properties(dnasaver_scr PROPERTIES OUTPUT_NAME dnasaver SUFFIX .scr)
target_include_directories(dnasaver_scr PRIVATE src)
target_link_libraries(dnasaver_scr PRIVATE dnasaver_win32 comctl32 shell32)
target_link_options(dnasaver_scr PRIVATE -s)  # no symbols: the program stays small
include(cmake/windows_packages.cmake)

if(DNASAVER_TESTS)
  # Each test program runs under Wine, in a Wine prefix of the build folder's own.
  find_program(DNASAVER_WINE wine)
  set(DNASAVER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_SOURCE_DIR}/tests/windows/wine.sh ${DNASAVER_WINE_PREFIX})
  enable_testing()
  add_subdirectory(tests/windows)
endif()
