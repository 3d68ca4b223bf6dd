# What `cmake --install` puts where. Every file of the program belongs to the
# install component `namescore`, which is also its Debian package (see
# Packaging.cmake); further packages get components of their own.
#
# Linux, GNUInstallDirs:
#   bin/namescore
#   share/man/man1/namescore.1
#   share/doc/namescore/README.md, LICENSE, examples/
#   share/man/man3/namescore.3 (component development, with the library)
# With NAMESCORE_DEBIAN_LAYOUT (preset `package`) the documentation is laid
# out as Debian policy asks: namescore.1.gz, namescore.3.gz, README.md.gz and
# changelog.gz compressed with `gzip -9n`, and `copyright` in place of
# LICENSE.
# The library's and the module's files (components library, development and
# python) are installed by src/library/ and python/.
#
# Windows (the zip): namescore.exe, README.txt (packaging/win32/README.txt,
# for a user of the program) and LICENSE.txt, CR LF line ends, side by side
# at the top. The library's -dev zip: src/library/Windows.cmake.
include(GNUInstallDirs)

option(NAMESCORE_DEBIAN_LAYOUT
  "Install the documentation laid out for a Debian package" OFF)

set(NAMESCORE_EXAMPLE_FILES
  examples/settings.txt
  examples/people.txt
  examples/results.txt)

if(WIN32)
  # Writes the text file `source` (of the source tree) to `destination` as
  # Windows users read it: @VARIABLES@ filled in, each LF made CR LF.
  function(namescore_windows_text source destination)
    file(READ ${PROJECT_SOURCE_DIR}/${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
      CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
  endfunction()
  namescore_windows_text(LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
  # The library's presets install the library alone (src/library/).
  if(NAMESCORE_BUILD_LIBRARY)
    return()
  endif()
  namescore_windows_text(packaging/win32/README.txt
    ${PROJECT_BINARY_DIR}/README.txt)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt
    ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT namescore)
  install(TARGETS namescore RUNTIME DESTINATION . COMPONENT namescore)
  return()
endif()

configure_file(doc/namescore.1.in ${PROJECT_BINARY_DIR}/namescore.1 @ONLY)
configure_file(doc/namescore.3.in ${PROJECT_BINARY_DIR}/namescore.3 @ONLY)

install(TARGETS namescore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT namescore)
install(FILES ${NAMESCORE_EXAMPLE_FILES}
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT namescore)

if(NOT NAMESCORE_DEBIAN_LAYOUT)
  install(FILES ${PROJECT_BINARY_DIR}/namescore.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT namescore)
  install(FILES ${PROJECT_BINARY_DIR}/namescore.3
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  install(FILES README.md LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT namescore)
  return()
endif()

# The latest changelog entry must be this version.
file(STRINGS packaging/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^namescore \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with an "
    "entry for ${PROJECT_VERSION}: ${changelog_head}")
endif()

# Compressed without a name or a time stamp, so that the package is the same
# from build to build. Packaging.cmake gives every further package the same
# changelog.gz and copyright.
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
set(NAMESCORE_DEBIAN_CHANGELOG ${debian_dir}/changelog.gz)
set(NAMESCORE_DEBIAN_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/debian/copyright)
set(debian_docs)
foreach(source IN ITEMS ${PROJECT_BINARY_DIR}/namescore.1
    ${PROJECT_BINARY_DIR}/namescore.3
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${debian_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debian_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${debian_dir}/${name}
    COMMAND gzip -9nf ${debian_dir}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND debian_docs ${debian_dir}/${name}.gz)
endforeach()
add_custom_target(namescore_debian_docs ALL DEPENDS ${debian_docs})

install(FILES ${debian_dir}/namescore.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT namescore)
install(FILES ${debian_dir}/namescore.3.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
install(FILES ${debian_dir}/README.md.gz ${NAMESCORE_DEBIAN_CHANGELOG}
  ${NAMESCORE_DEBIAN_COPYRIGHT}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT namescore)
