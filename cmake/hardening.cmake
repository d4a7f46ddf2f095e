# The Debian package's build: Debian's hardening flags (as dpkg-buildflags gives them
# with hardening=+all), and no trace of the source or build folder in the program, so
# that two builds of one commit in different folders give the same package.
option(DNASAVER_HARDENING
       "Build as the Debian package is: fortify, stack protector, relro and bindnow, folders mapped away"
       OFF)
if(DNASAVER_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
                      "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
  # The fortified functions need the optimiser; a Debug build would only warn about it.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
