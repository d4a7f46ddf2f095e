# The Windows build inside the Linux one (-DDNASAVER_WINDOWS=ON): dnasaver.scr
# cross-built in the folder windows/, with the font's source written by this build's
# font_source, its tests run under Wine, and the saver itself on a virtual X server.
include(ExternalProject)
set(dnasaver_windows_build ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(windows_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${dnasaver_windows_build}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=Release -DDNASAVER_WERROR=${DNASAVER_WERROR}
             -DDNASAVER_NATIVE_FONT_TOOL=$<TARGET_FILE:font_source>
             -DDNASAVER_FONT_FILE=${dnasaver_font} -DDNASAVER_TESTS=${DNASAVER_TESTS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS font_source)
if(NOT DNASAVER_TESTS)
  return()
endif()
add_executable(intro_model tests/windows/intro_model.cpp)
target_link_libraries(intro_model PRIVATE dnasaver_core dnasaver_vga dnasaver_built_in_font)
add_executable(shot_marks tests/windows/shot_marks.cpp)
target_link_libraries(shot_marks PRIVATE dnasaver_vga)
add_test(NAME windows_under_wine
         COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dnasaver_windows_build} --output-on-failure
                 -E ^windows_installer$)
set_tests_properties(windows_under_wine PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine)
# The installer's test on its own, in a Wine prefix of its own; a Windows build that
# made no installer (no makensis) fails it.
add_test(NAME windows_installer
         COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${dnasaver_windows_build} --output-on-failure
                 --no-tests=error -R ^windows_installer$)
set_tests_properties(windows_installer PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine)
find_program(XVFB_RUN_PROGRAM xvfb-run)
# Every X server of the Windows tests numbers from 200 up (they take the wine lock, so
# one at a time): the native X tests take theirs from 99 up at the same time, and two
# xvfb-run -a that start together can both pick the same free number.
add_test(NAME windows_saver_end_to_end
         COMMAND ${XVFB_RUN_PROGRAM} -a -n 200 -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
                 bash ${CMAKE_SOURCE_DIR}/tests/windows/saver_test.sh ${dnasaver_windows_build}/dnasaver.scr
                 $<TARGET_FILE:intro_model> $<TARGET_FILE:shot_marks> ${dnasaver_windows_build}/wine-prefix
                 ${CMAKE_BINARY_DIR}/windows-shots)
set_tests_properties(windows_saver_end_to_end PROPERTIES TIMEOUT 900 RESOURCE_LOCK wine DEPENDS windows_under_wine)
add_test(NAME windows_preview_end_to_end
         COMMAND ${XVFB_RUN_PROGRAM} -a -n 200 -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
                 bash ${CMAKE_SOURCE_DIR}/tests/windows/preview_test.sh ${dnasaver_windows_build}/dnasaver.scr
                 ${dnasaver_windows_build}/tests/windows/preview_host.exe ${dnasaver_windows_build}/wine-prefix)
set_tests_properties(windows_preview_end_to_end PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine DEPENDS windows_under_wine)
# Two monitors: Xinerama over two screens, without RandR, which Wine would ask first.
add_test(NAME windows_monitors_end_to_end
         COMMAND ${XVFB_RUN_PROGRAM} -a -n 200
                 -s "+xinerama -extension RANDR -screen 0 800x600x24 -screen 1 1024x768x24 -nolisten tcp -noreset"
                 bash ${CMAKE_SOURCE_DIR}/tests/windows/monitors_test.sh ${dnasaver_windows_build}/dnasaver.scr
                 $<TARGET_FILE:intro_model> ${dnasaver_windows_build}/wine-prefix)
set_tests_properties(windows_monitors_end_to_end PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine DEPENDS windows_under_wine)
add_test(NAME windows_window_keys_end_to_end
         COMMAND ${XVFB_RUN_PROGRAM} -a -n 200 -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
                 bash ${CMAKE_SOURCE_DIR}/tests/windows/window_keys_test.sh ${dnasaver_windows_build}/dnasaver.scr
                 ${dnasaver_windows_build}/wine-prefix)
set_tests_properties(windows_window_keys_end_to_end PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine DEPENDS windows_under_wine)
