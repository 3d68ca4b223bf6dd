# The Windows program's version resource and application manifest, compiled
# with windres from packaging/win32/; nothing for other platforms.
if(NOT WIN32)
  return()
endif()
enable_language(RC)
set(NAMESCORE_MANIFEST ${PROJECT_BINARY_DIR}/namescore.manifest)
configure_file(packaging/win32/namescore.manifest.in ${NAMESCORE_MANIFEST}
  @ONLY)
configure_file(packaging/win32/namescore.rc.in
  ${PROJECT_BINARY_DIR}/namescore.rc @ONLY)
target_sources(namescore PRIVATE ${PROJECT_BINARY_DIR}/namescore.rc)
# The resource compiler reads the manifest itself.
set_property(SOURCE ${PROJECT_BINARY_DIR}/namescore.rc APPEND PROPERTY
  OBJECT_DEPENDS ${NAMESCORE_MANIFEST})
