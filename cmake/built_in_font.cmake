# The font the window and the pictures draw in is compiled into the program: the
# console font FullGreek-VGA16 of Debian's console-setup-linux is read only to build.
# The installed font serves when there is one; otherwise the font is taken out of the
# package, downloaded with apt-get into the build folder and never installed (the
# package would pull in the keyboard's and the console's configuration).
set(DNASAVER_FONT_FILE "" CACHE FILEPATH
    "PSF font whose glyphs are built in (empty: FullGreek-VGA16 of console-setup-linux)")
# A package build never downloads: it has console-setup-linux as a build dependency.
option(DNASAVER_FONT_DOWNLOAD "Download console-setup-linux for its font when it is not installed" ON)
set(dnasaver_font_name FullGreek-VGA16.psf.gz)
if(DNASAVER_FONT_FILE)
  set(dnasaver_font "${DNASAVER_FONT_FILE}")
elseif(EXISTS /usr/share/consolefonts/${dnasaver_font_name})
  set(dnasaver_font /usr/share/consolefonts/${dnasaver_font_name})
elseif(NOT DNASAVER_FONT_DOWNLOAD)
  message(FATAL_ERROR "${dnasaver_font_name} is not installed and downloading it is off "
                      "(-DDNASAVER_FONT_DOWNLOAD=OFF): install console-setup-linux, or name a font "
                      "with -DDNASAVER_FONT_FILE=FILE.")
else()
  set(dnasaver_unpacked ${CMAKE_BINARY_DIR}/console-setup-linux)
  set(dnasaver_font ${dnasaver_unpacked}/usr/share/consolefonts/${dnasaver_font_name})
  if(NOT EXISTS ${dnasaver_font})
    message(STATUS "Taking ${dnasaver_font_name} out of console-setup-linux (apt-get download)")
    file(MAKE_DIRECTORY ${dnasaver_unpacked})
    execute_process(COMMAND apt-get download console-setup-linux
                    WORKING_DIRECTORY ${dnasaver_unpacked}
                    OUTPUT_QUIET ERROR_VARIABLE dnasaver_download_error)
    file(GLOB dnasaver_font_packages ${dnasaver_unpacked}/console-setup-linux_*.deb)
    foreach(package ${dnasaver_font_packages})
      execute_process(COMMAND dpkg-deb -x ${package} ${dnasaver_unpacked})
    endforeach()
    if(NOT EXISTS ${dnasaver_font})
      message(FATAL_ERROR "Cannot take ${dnasaver_font_name} out of console-setup-linux:\n"
                          "${dnasaver_download_error}\n"
                          "Install console-setup-linux, or name a font with -DDNASAVER_FONT_FILE=FILE.")
    endif()
  endif()
endif()
message(STATUS "Building in the glyphs of ${dnasaver_font}")

# A cross build writes the source with a font_source built for the build machine: the
# one named, or one built here in a native build of its own.
if(CMAKE_CROSSCOMPILING)
  set(DNASAVER_NATIVE_FONT_TOOL "" CACHE FILEPATH
      "tools/font_source built for the build machine (empty: built here)")
  if(DNASAVER_NATIVE_FONT_TOOL)
    set(dnasaver_font_tool ${DNASAVER_NATIVE_FONT_TOOL})
    set(dnasaver_font_tool_target "")
  else()
    include(ExternalProject)
    set(dnasaver_font_tool_dir ${CMAKE_BINARY_DIR}/native-font-tool)
    set(dnasaver_font_tool ${dnasaver_font_tool_dir}/font_source)
    ExternalProject_Add(native_font_tool
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${dnasaver_font_tool_dir}
      CMAKE_ARGS -DDNASAVER_FONT_TOOL_ONLY=ON -DDNASAVER_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
                 -DDNASAVER_FONT_FILE=${dnasaver_font}
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target font_source
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${dnasaver_font_tool})
    set(dnasaver_font_tool_target native_font_tool)
  endif()
else()
  add_executable(font_source tools/font_source.cpp)
  target_link_libraries(font_source PRIVATE dnasaver_psf)
  set(dnasaver_font_tool $<TARGET_FILE:font_source>)
  set(dnasaver_font_tool_target font_source)
endif()
if(DNASAVER_FONT_TOOL_ONLY)
  return()
endif()
set(dnasaver_font_source ${CMAKE_BINARY_DIR}/generated/built_in_font.cpp)
add_custom_command(OUTPUT ${dnasaver_font_source}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
                   COMMAND ${dnasaver_font_tool} ${dnasaver_font} ${dnasaver_font_source}
                   DEPENDS ${dnasaver_font_tool_target} ${dnasaver_font}
                   COMMENT "Writing the built-in font's glyphs from ${dnasaver_font_name}")
add_library(dnasaver_built_in_font STATIC ${dnasaver_font_source})
target_link_libraries(dnasaver_built_in_font PUBLIC dnasaver_vga)
