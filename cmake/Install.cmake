# What `cmake --install` puts where. Every file of the program belongs to the
# install component `namescore`, which is also its Debian package (see
# Packaging.cmake); further packages get components of their own.
#
# Linux, GNUInstallDirs:
#   bin/namescore
#   share/man/man1/namescore.1
#   share/doc/namescore/README.md, CHANGELOG.md, LICENSE, examples/, and
#     doc/ with the pages of the manual and their figures: each page as in
#     the tree, its links to files that are not installed beside it made
#     plain text (ManualLinks.cmake), so that every link resolves there
#   share/man/man3/namescore.3, and a page for each C call that leads to it
#     (component development, with the library)
# With NAMESCORE_DEBIAN_LAYOUT (preset `package`) the documentation is laid
# out as Debian policy asks: the manual pages and changelog.gz compressed
# with `gzip -9n`, and `copyright` in place of LICENSE. The manual's pages
# stay uncompressed, so that their links resolve.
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
  examples/results.txt
  examples/c/score.c
  examples/c/extract.c
  examples/python/score.py
  examples/python/calls.py
  examples/sql/score_table.sql)

# Every C call, each with a manual page of its name that leads to
# namescore(3).
set(NAMESCORE_C_CALLS
  namescore_score namescore_score_cutoff namescore_scorer_new
  namescore_scorer_score namescore_scorer_score_cutoff
  namescore_scorer_score_many namescore_scorer_score_many_cutoff
  namescore_scorer_extract namescore_cdist namescore_names_new
  namescore_names_count namescore_names_get namescore_names_free
  namescore_scorer_score_many_names namescore_scorer_extract_names
  namescore_cdist_names namescore_pairs_above namescore_duplicates
  namescore_pairs_above_names namescore_duplicates_names
  namescore_pairs_left namescore_pairs_take namescore_pairs_free
  namescore_groups namescore_cpdist namescore_cpdist_names
  namescore_best_new namescore_best_add
  namescore_best_count namescore_best_matches namescore_best_free
  namescore_scorer_free namescore_version)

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
foreach(file IN LISTS NAMESCORE_EXAMPLE_FILES)
  get_filename_component(folder ${file} DIRECTORY)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder}
    COMPONENT namescore)
endforeach()

# The manual: README.md, CHANGELOG.md and doc/, its links made to resolve
# in the installed doc folder. Written when CMake configures, and again
# whenever a page changes, so that an install needs no build target.
include(cmake/ManualLinks.cmake)
file(GLOB manual_pages RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/doc/*.md)
file(GLOB manual_figures RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/doc/figures/*.png)
set(manual_pages README.md CHANGELOG.md ${manual_pages})
set(manual_license LICENSE)
if(NAMESCORE_DEBIAN_LAYOUT)
  set(manual_license copyright)
endif()
foreach(page IN LISTS manual_pages)
  set(output ${PROJECT_BINARY_DIR}/manual/${page})
  namescore_manual_page(${PROJECT_SOURCE_DIR} ${page}
    "LICENSE;${manual_pages};${manual_figures};${NAMESCORE_EXAMPLE_FILES}"
    ${manual_license} ${output})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${page})
  get_filename_component(folder ${page} DIRECTORY)
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder}
    COMPONENT namescore)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cmake/ManualLinks.cmake)
install(FILES ${manual_figures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc/figures
  COMPONENT namescore)

# The pages of the C calls, each a `.so` request for namescore(3).
set(call_pages)
foreach(call IN LISTS NAMESCORE_C_CALLS)
  file(WRITE ${PROJECT_BINARY_DIR}/man3/${call}.3 ".so man3/namescore.3\n")
  list(APPEND call_pages ${PROJECT_BINARY_DIR}/man3/${call}.3)
endforeach()

if(NOT NAMESCORE_DEBIAN_LAYOUT)
  install(FILES ${PROJECT_BINARY_DIR}/namescore.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT namescore)
  install(FILES ${PROJECT_BINARY_DIR}/namescore.3 ${call_pages}
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT namescore)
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
    ${PROJECT_BINARY_DIR}/namescore.3 ${call_pages}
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
set(call_pages_gz)
foreach(call IN LISTS NAMESCORE_C_CALLS)
  list(APPEND call_pages_gz ${debian_dir}/${call}.3.gz)
endforeach()
install(FILES ${debian_dir}/namescore.3.gz ${call_pages_gz}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
install(FILES ${NAMESCORE_DEBIAN_CHANGELOG}
  ${NAMESCORE_DEBIAN_COPYRIGHT}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT namescore)
