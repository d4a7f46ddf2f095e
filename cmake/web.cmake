# The show in a web page, compiled by Debian's emscripten into a folder of static
# files: web/index.html, its script web/dnasaver.js and web/dnasaver.wasm.
# Its keys and its picture are plain C++, built and tested on the host too.
add_library(dnasaver_web_parts STATIC EXCLUDE_FROM_ALL src/console/web/web_keys.cpp src/console/web/web_picture.cpp)
target_link_libraries(dnasaver_web_parts PUBLIC dnasaver_core dnasaver_vga)

option(DNASAVER_WEB "Build the web page where emscripten is installed" ON)
if(NOT DNASAVER_WEB)
  return()
endif()
find_program(DNASAVER_EMXX em++)
if(NOT DNASAVER_EMXX)
  message(STATUS "em++ not found (package emscripten): the web page is left out")
  return()
endif()

# The page has no font file to read: it takes the built-in glyphs, generated as the
# program's are (cmake/built_in_font.cmake).
set(DNASAVER_WEB_GLYPHS ${dnasaver_font_source})

set(DNASAVER_WEB_SOURCES
  src/console/screen.cpp src/console/console.cpp src/console/pc_clock.cpp src/console/random.cpp
  src/console/timing.cpp src/console/pacer.cpp src/console/cp437.cpp src/console/saver_rule.cpp
  src/show/intro_menu.cpp src/show/openings.cpp
  src/modes/letter_modes.cpp src/modes/name_modes.cpp src/modes/box_mode.cpp
  src/console/real_time_console.cpp src/console/monotonic_clock.cpp
  src/console/sound/tone_synth.cpp
  src/console/vga/vga_font.cpp src/console/vga/vga_picture.cpp
  src/console/web/web_console.cpp src/console/web/web_keys.cpp
  src/console/web/web_picture.cpp src/console/web/web_speaker.cpp src/show/web_main.cpp)
file(GLOB DNASAVER_WEB_HEADERS CONFIGURE_DEPENDS
     src/console/*.h src/console/vga/*.h src/console/sound/*.h src/console/web/*.h
     src/show/*.h src/modes/*.h)
list(TRANSFORM DNASAVER_WEB_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

set(DNASAVER_WEB_DIR ${CMAKE_CURRENT_BINARY_DIR}/web)
# Beside the compiled program: the page, its service worker and manifest, the icons.
set(DNASAVER_WEB_FILES src/console/web/index.html src/console/web/service-worker.js
    src/console/web/manifest.webmanifest data/icons/dnasaver-48.png data/icons/dnasaver-192.png
    data/icons/dnasaver-512.png)
list(TRANSFORM DNASAVER_WEB_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
# No emscripten ports (they download as they build); exceptions on, since the show
# ends by throwing ProgramEnd; Asyncify, so that every wait yields to the browser.
# emcc needs Debian's Node.js modules, whatever Node.js is first on the PATH.
set(DNASAVER_WEB_FLAGS -std=c++20 -O2 -fexceptions -Wall -Wextra -Wpedantic
    -sASYNCIFY "-sASYNCIFY_IMPORTS=[\"dnasaver_wait\"]" -sENVIRONMENT=web -sFILESYSTEM=0
    # A factory, DnaSaver(), that makes a fresh instance of the program for each run.
    -sMODULARIZE -sEXPORT_NAME=DnaSaver "-sEXPORTED_RUNTIME_METHODS=[\"stringToUTF8\"]")
if(DNASAVER_WERROR)
  list(APPEND DNASAVER_WEB_FLAGS -Werror)
endif()
add_custom_command(
  OUTPUT ${DNASAVER_WEB_DIR}/dnasaver.js ${DNASAVER_WEB_DIR}/dnasaver.wasm ${DNASAVER_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DNASAVER_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${DNASAVER_EMXX} ${DNASAVER_WEB_FLAGS} -I${CMAKE_CURRENT_SOURCE_DIR}/src
          ${DNASAVER_WEB_SOURCES} ${DNASAVER_WEB_GLYPHS}
          --extern-pre-js ${CMAKE_CURRENT_SOURCE_DIR}/src/console/web/page.js
          --extern-post-js ${CMAKE_CURRENT_SOURCE_DIR}/src/console/web/start.js
          -o ${DNASAVER_WEB_DIR}/dnasaver.js
  COMMAND ${CMAKE_COMMAND} -E copy ${DNASAVER_WEB_FILES} ${DNASAVER_WEB_DIR}
  DEPENDS ${DNASAVER_WEB_SOURCES} ${DNASAVER_WEB_HEADERS} ${DNASAVER_WEB_GLYPHS}
          src/console/web/page.js src/console/web/start.js ${DNASAVER_WEB_FILES}
  COMMENT "Compiling the web page with emscripten into ${DNASAVER_WEB_DIR}"
  VERBATIM)
# Built on its own (scripts/web) or for the browser tests, not with the program.
add_custom_target(web_page DEPENDS ${DNASAVER_WEB_DIR}/dnasaver.js)
# The glyphs' source is the built-in font library's: made once, by that library.
add_dependencies(web_page dnasaver_built_in_font)
set(DNASAVER_WEB_PAGE ON)
