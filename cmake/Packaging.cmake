# The packages, made with CPack from the install rules:
#   Linux (preset `package`):   cpack -G DEB  -> <package>_<version>_<arch>.deb
#   Windows (preset `win32`):   cpack -G ZIP  -> namescore-<version>-win32.zip
#   Windows library (presets `win32-library`, `win64-library`):
#                cpack -G ZIP  -> namescore-<version>-win32-dev.zip, -win64-dev.zip
# Every name and number comes from project().
#
# The .deb is built per install component, one package for each:
#   namescore           component namescore: the program, its manual page
#                       and its documentation (Install.cmake)
#   libnamescore1       component library: libnamescore.so.1 (src/library/)
#   libnamescore-dev    component development: the header, the archive, the
#                       link name, the CMake package and namescore.pc
#   python3-namescore   component python: the module (python/), built when
#                       NAMESCORE_BUILD_PYTHON is on (preset `package`)
#   postgresql-15-namescore
#                       component postgresql: the PostgreSQL extension
#                       (postgres/), built when NAMESCORE_BUILD_POSTGRES is
#                       on (preset `package`); 15 is the server's major
#                       version
# A further package needs install rules with a COMPONENT of its own
# (anywhere before the include of this file, which comes last), an entry in
# namescore_debian_packages below, which gives it its name and its doc
# folder (copyright, changelog.gz), and its control fields:
#   set(CPACK_DEBIAN_<COMP>_PACKAGE_SECTION <section>)
#   set(CPACK_COMPONENT_<COMP>_DESCRIPTION "<synopsis>\n<long text>")
# and, for a package that needs another one, CPACK_DEBIAN_<COMP>_PACKAGE_DEPENDS.
set(CPACK_PACKAGE_NAME namescore)
set(CPACK_PACKAGE_VENDOR "The namescore developers")
set(CPACK_PACKAGE_CONTACT "The namescore developers <namescore@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  if(NAMESCORE_BUILD_LIBRARY)
    # One archive of the library and its development files.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(windows win64)
    else()
      set(windows win32)
    endif()
    set(CPACK_PACKAGE_FILE_NAME
      "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${windows}-dev")
    set(CPACK_COMPONENTS_ALL library development)
  else()
    # One archive, of the program alone, whatever else the build installs.
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32")
    set(CPACK_COMPONENTS_ALL namescore)
  endif()
  include(CPack)
  return()
endif()

# Only the package preset lays the files out as a .deb needs them; the
# default build offers no package rather than one that lintian rejects.
if(NOT NAMESCORE_DEBIAN_LAYOUT)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Every named install component, so that CPack builds per component even
# while there is only one; files without a component are not packaged.
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
list(REMOVE_ITEM CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_NAMESCORE_PACKAGE_NAME namescore)
set(CPACK_DEBIAN_NAMESCORE_PACKAGE_SECTION utils)
# The first line is the synopsis. CPACK_PACKAGE_DESCRIPTION_SUMMARY stays
# unset, or CPack would put it in front of every package's description.
set(CPACK_COMPONENT_NAMESCORE_DESCRIPTION [=[
score how alike each name in a list is to a reference text
namescore reads a settings file (list file name, reference text, scan
limit) and a list file of two-line records (identifier, name), and writes
each record's identifier, name and a similarity score from 0 to 100 to a
result file. The score weighs common chunks of up to five characters,
ignoring the case of Latin and Windows-1251 Cyrillic capitals.
.
It is meant to be run by other programs: every byte of a value is passed
through unchanged, a normal run prints nothing, and a failure ends the run
with a two-line error report and exit status 1, leaving the input files and
an earlier result file intact.]=])

# component:package, for the packages of the library and the module.
set(namescore_debian_packages
  library:libnamescore1 development:libnamescore-dev python:python3-namescore)

# What the library and the module are, for their descriptions.
set(library_about [=[
The namescore score tells how alike two byte strings are, from 0 to 100,
exactly as the namescore batch tool scores each name of a list against its
reference text: common chunks of up to five characters weigh the square of
their length, and the case of Latin and Windows-1251 Cyrillic capitals is
ignored. Any byte is a character, nothing but exhausted memory can fail,
and every call may be made from several threads at once.]=])

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "\
library scoring how alike two names are
${library_about}
.
This package contains the shared library.")
# shlibs (CPack writes it for each package with a shared object that has a
# SONAME, which only libnamescore1 has; it warns that the module, which has
# none, is left out, as it should be): a program built against 1.x runs
# with any later 1.y, as the SONAME changes with the major version. symbols
# lists the exports with the version that brought each. The trigger runs
# ldconfig once for all packages; the ldconfig calls that CPack writes into
# postinst and postrm go again once the package is made.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/libnamescore1/symbols
  ${PROJECT_SOURCE_DIR}/packaging/debian/libnamescore1/triggers)
set(CPACK_POST_BUILD_SCRIPTS
  ${PROJECT_SOURCE_DIR}/packaging/debian/drop-ldconfig-scripts.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libnamescore1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "\
library scoring how alike two names are - development files
${library_about}
.
This package contains the C header <namescore/namescore.h>, the static
library, the CMake package namescore and the pkg-config file namescore.pc.")

# Multi-Arch: same for the library and its development files: each of their
# files is the same on every architecture or lies in the multiarch libdir.
# CPack has no field for it, so it follows the Source field, which a package
# not named as its source carries anyway.
foreach(component IN ITEMS LIBRARY DEVELOPMENT)
  set(CPACK_DEBIAN_${component}_PACKAGE_SOURCE
    "${CPACK_PACKAGE_NAME}\nMulti-Arch: same")
endforeach()

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE ${CPACK_PACKAGE_NAME})
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "\
Python 3 module scoring how alike two names are
${library_about}
.
This package contains the module namescore for Python 3, whose scorer
objects can be pickled and so handed to other processes.")
# As dh_python3 gives for an extension built for one interpreter: that
# interpreter's minor version and no later one.
if(NAMESCORE_BUILD_PYTHON)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c
      "import sys; v = sys.version_info; print(f'{v[0]}.{v[1]};{v[0]}.{v[1] + 1}')"
    OUTPUT_VARIABLE python_versions OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  list(GET python_versions 0 python_this)
  list(GET python_versions 1 python_next)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${python_this}~), python3 (<< ${python_next})")
endif()

# The PostgreSQL extension, named for the server's major version as
# Debian names every extension's package. Its Depends: dpkg-shlibdeps
# finds libnamescore.so.1 in the build tree but no package for it there,
# so the dependency on libnamescore1 is the one that its shlibs gives; the
# server of that major version loads the module.
if(NAMESCORE_BUILD_POSTGRES)
  set(postgresql_package postgresql-${NAMESCORE_PG_MAJOR}-namescore)
  list(APPEND namescore_debian_packages postgresql:${postgresql_package})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${PROJECT_BINARY_DIR}/src/library)
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SOURCE ${CPACK_PACKAGE_NAME})
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS
    "libnamescore1 (>= ${PROJECT_VERSION}), postgresql-${NAMESCORE_PG_MAJOR}")
  set(CPACK_COMPONENT_POSTGRESQL_DESCRIPTION "\
PostgreSQL ${NAMESCORE_PG_MAJOR} extension scoring how alike two names are
${library_about}
.
This package contains the extension namescore for PostgreSQL ${NAMESCORE_PG_MAJOR}
(CREATE EXTENSION namescore): the SQL function namescore() for text, which
is converted to a code page such as Windows-1251 first, and for bytea,
with an optional score cutoff.")
endif()

foreach(entry IN LISTS namescore_debian_packages)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  if(component IN_LIST CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    install(FILES ${NAMESCORE_DEBIAN_CHANGELOG} ${NAMESCORE_DEBIAN_COPYRIGHT}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
      COMPONENT ${component})
  endif()
endforeach()

# As dh_strip does, once the install rules (CPACK_STRIP_FILES) have stripped
# the program and the shared objects: the compiler notes go from those, and
# the archive loses its debug information and notes but keeps its symbols.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  install(CODE "
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      set(file \"\$ENV{DESTDIR}\${file}\")
      if(IS_SYMLINK \"\${file}\")
      elseif(file MATCHES [[/bin/namescore$|\\.so(\\.[0-9]+)*$]])
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      elseif(file MATCHES [[\\.a$]])
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
          --remove-section=.comment --remove-section=.note
          --enable-deterministic-archives \"\${file}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()" COMPONENT ${component})
endforeach()
include(CPack)
