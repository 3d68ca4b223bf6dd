# The C library on Windows (presets win32-library and win64-library), from
# the same objects as on Linux:
#   namescore.dll       exports exactly the calls of namescore.map, by name,
#                       needs no DLL but Windows' own (the C++ run-time
#                       library and winpthreads are linked in) and carries a
#                       version resource
#   libnamescore.dll.a  its import library for MinGW-w64
#   namescore.lib       the same made by LLVM's dlltool, for Microsoft's linker
#   libnamescore.a      the static library, for MinGW-w64
# Installed for the -dev zip: bin/namescore.dll (component library); lib/
# with the CMake package in lib/cmake/namescore/, include/namescore/,
# README.txt and LICENSE.txt (component development).

# namescore.def, the DLL's exports: every name of the symbol map, so that a
# call added to the map for Linux is exported here too.
set(map ${CMAKE_CURRENT_SOURCE_DIR}/namescore.map)
file(STRINGS ${map} exports REGEX "^ +namescore_[a-z0-9_]+;$")
list(TRANSFORM exports STRIP)
list(TRANSFORM exports REPLACE ";$" "")
list(SORT exports)
list(JOIN exports "\n  " exports)
set(NAMESCORE_DEF ${CMAKE_CURRENT_BINARY_DIR}/namescore.def)
file(CONFIGURE OUTPUT ${NAMESCORE_DEF} CONTENT
  "; The exports of namescore.dll: the names of namescore.map.\nLIBRARY namescore.dll\nEXPORTS\n  ${exports}\n"
  @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${map})

add_library(namescore_shared SHARED ${namescore_objects} ${NAMESCORE_DEF})
namescore_version_resource(namescore_shared namescore.dll VFT_DLL
  "namescore library: the similarity score of names" "")
target_link_libraries(namescore_shared PRIVATE Threads::Threads)
set_target_properties(namescore_shared PROPERTIES
  OUTPUT_NAME namescore
  PREFIX ""
  IMPORT_PREFIX lib
  IMPORT_SUFFIX .dll.a
  EXPORT_NAME namescore)
target_link_options(namescore_shared PRIVATE -static -Wl,--no-undefined)

# namescore.lib in the import library format of Microsoft's tools, which
# LLVM's dlltool writes: the members that GNU dlltool writes for 32-bit
# code carry no SafeSEH mark, and Microsoft's linker refuses them for an
# x86 image under its default /SAFESEH. Made in its folder by its bare
# name, so that it names no build folder.
find_program(NAMESCORE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14
  REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(machine i386:x86-64)
else()
  set(machine i386)
endif()
add_custom_command(TARGET namescore_shared POST_BUILD
  COMMAND ${NAMESCORE_LLVM_DLLTOOL} -m ${machine} -d ${NAMESCORE_DEF}
    -D namescore.dll -l namescore.lib
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  VERBATIM)

add_library(namescore_static STATIC ${namescore_objects})
set_target_properties(namescore_static PROPERTIES
  OUTPUT_NAME namescore
  EXPORT_NAME namescore_static)
target_compile_definitions(namescore_static INTERFACE NAMESCORE_STATIC)
# A C program that links the archive links the C++ run-time library too.
target_link_libraries(namescore_static INTERFACE stdc++)

foreach(library namescore_shared namescore_static)
  target_include_directories(${library} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${NAMESCORE_GENERATED_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
add_library(namescore::namescore ALIAS namescore_shared)
add_library(namescore::namescore_static ALIAS namescore_static)

install(TARGETS namescore_shared
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(TARGETS namescore_static
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/namescore.lib
  DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/namescore/namescore.h
  ${NAMESCORE_GENERATED_INCLUDE_DIR}/namescore/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/namescore COMPONENT development)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NAMESCORE_WINDOWS_BITS 64)
else()
  set(NAMESCORE_WINDOWS_BITS 32)
endif()
# The CMake package, in lib/cmake/namescore/ as on Linux; its version file
# also refuses a program of the other width.
set(NAMESCORE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/namescore)
configure_package_config_file(namescoreConfig-windows.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/namescoreConfig.cmake
  INSTALL_DESTINATION ${NAMESCORE_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR
    CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/namescoreConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/namescoreConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/namescoreConfigVersion.cmake
  DESTINATION ${NAMESCORE_CMAKE_DIR} COMPONENT development)

namescore_windows_text(packaging/win32/library-README.txt
  ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt
  ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT development)
