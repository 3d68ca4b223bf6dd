# The packages, made with CPack from the install rules of Install.cmake:
#   Linux (preset `package`):   cpack -G DEB  -> namescore_<version>_<arch>.deb
#   Windows (preset `win32`):   cpack -G ZIP  -> namescore-<version>-win32.zip
# Every name and number comes from project().
#
# The .deb is built per install component, one package for each. Today there
# is one, `namescore`: the program, its manual page and its documentation.
# A further package, say libnamescore1, needs only install rules with
# `COMPONENT libnamescore` (anywhere before the include of this file, which
# comes last) and its own control fields:
#   set(CPACK_DEBIAN_LIBNAMESCORE_PACKAGE_NAME libnamescore1)
#   set(CPACK_DEBIAN_LIBNAMESCORE_PACKAGE_SECTION libs)
#   set(CPACK_COMPONENT_LIBNAMESCORE_DESCRIPTION "<synopsis>\n<long text>")
# and, for a package that needs another one, CPACK_DEBIAN_<COMP>_PACKAGE_DEPENDS
# (or CPACK_COMPONENT_<COMP>_DEPENDS). It is made as
# <name>_<version>_<arch>.deb next to this one. Its doc folder needs a
# copyright file and a changelog.gz as well (see Install.cmake).
set(CPACK_PACKAGE_NAME namescore)
set(CPACK_PACKAGE_VENDOR "The namescore developers")
set(CPACK_PACKAGE_CONTACT "The namescore developers <namescore@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # One archive, of the program alone, whatever else the build installs.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_COMPONENTS_ALL namescore)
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
include(CPack)
