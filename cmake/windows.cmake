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

if(DNASAVER_TESTS)
  # Each test program runs under Wine, in a Wine prefix of the build folder's own.
  find_program(DNASAVER_WINE wine)
  set(DNASAVER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_SOURCE_DIR}/tests/windows/wine.sh ${DNASAVER_WINE_PREFIX})
  enable_testing()
  add_subdirectory(tests/windows)
endif()
