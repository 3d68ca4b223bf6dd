# Run by CPack once the .debs are made (CPACK_POST_BUILD_SCRIPTS). CPack
# gives every package with a shared library in /usr/lib a postinst and a
# postrm that only call ldconfig; a package with an ldconfig trigger has
# dpkg do that instead (Debian policy 8.1.1), so those two scripts go and
# the package is built again by dpkg-deb from the same files and control
# data. A script that does anything else is an error.
# What CPack writes, byte for byte (a ';' in a script rules out a list).
set(ldconfig_script_postinst
  "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(ldconfig_script_postrm
  "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  set(triggers "${tree}/DEBIAN/triggers")
  if(EXISTS "${triggers}")
    file(STRINGS "${triggers}" activations REGEX "^activate-noawait ldconfig$")
  else()
    set(activations "")
  endif()
  if(activations)
    foreach(script IN ITEMS postinst postrm)
      set(path "${tree}/DEBIAN/${script}")
      if(EXISTS "${path}")
        file(READ "${path}" text)
        if(NOT text STREQUAL ldconfig_script_${script})
          message(FATAL_ERROR "${deb}: ${script} does more than call ldconfig")
        endif()
        file(REMOVE "${path}")
      endif()
    endforeach()
    execute_process(
      COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${deb}"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
