# The Windows program's version resource and application manifest, compiled
# with windres from packaging/win32/; nothing for other platforms.
# namescore_version_resource() gives the DLL its version resource too.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

# Adds to `target` the version resource of `file` (its file name), of file
# type `type` (VFT_APP, VFT_DLL) with `description`; `manifest` is the
# resource line of its manifest, or empty.
function(namescore_version_resource target file type description manifest)
  set(NAMESCORE_RC_FILE ${file})
  set(NAMESCORE_RC_FILETYPE ${type})
  set(NAMESCORE_RC_DESCRIPTION ${description})
  set(NAMESCORE_RC_MANIFEST ${manifest})
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(extension ${file} LAST_EXT)
  string(REPLACE "." "" extension ${extension})
  set(rc ${PROJECT_BINARY_DIR}/${stem}.rc)
  if(NOT extension STREQUAL "exe")
    set(rc ${PROJECT_BINARY_DIR}/${stem}-${extension}.rc)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/win32/namescore.rc.in ${rc}
    @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

set(NAMESCORE_MANIFEST ${PROJECT_BINARY_DIR}/namescore.manifest)
configure_file(packaging/win32/namescore.manifest.in ${NAMESCORE_MANIFEST}
  @ONLY)
namescore_version_resource(namescore namescore.exe VFT_APP
  "namescore: scores names against a reference text"
  "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${NAMESCORE_MANIFEST}\"")
# The resource compiler reads the manifest itself.
set_property(SOURCE ${PROJECT_BINARY_DIR}/namescore.rc APPEND PROPERTY
  OBJECT_DEPENDS ${NAMESCORE_MANIFEST})
