# namescore_manual_page(<tree> <page> <installed> <license> <output>)
# writes a page of the manual as it is installed: each relative link to a
# file or folder that the install holds stays as it is (the installed doc
# folder keeps the tree's layout: README.md, CHANGELOG.md, doc/, examples/),
# a link to LICENSE leads to <license> (copyright, in the Debian package),
# and any other link, to a source file that no package puts beside the
# manual, becomes its plain text. <page> and the list <installed> are
# relative to <tree>.
function(namescore_manual_page TREE PAGE installed license OUTPUT)
  file(READ "${TREE}/${PAGE}" text)
  get_filename_component(base "${PAGE}" DIRECTORY)
  # A bracket in a list item would join it to the next: the targets are
  # taken from a copy without them.
  string(REPLACE "](" "<link>(" marked "${text}")
  string(REGEX MATCHALL "<link>\\([^) \n]+\\)" targets "${marked}")
  list(REMOVE_DUPLICATES targets)
  foreach(match IN LISTS targets)
    string(REGEX REPLACE "^<link>\\((.*)\\)$" "\\1" target "${match}")
    string(REGEX REPLACE "#.*$" "" path "${target}")
    if(path STREQUAL "" OR target MATCHES "^[a-z][a-z0-9+.-]*:")
      continue()  # an anchor of the page itself, or a URL
    endif()
    if(base STREQUAL "")
      set(resolved "${path}")
    else()
      set(resolved "${base}/${path}")
    endif()
    cmake_path(NORMAL_PATH resolved)
    string(REGEX REPLACE "/$" "" resolved "${resolved}")
    set(kept FALSE)
    foreach(entry IN LISTS installed)
      string(FIND "${entry}" "${resolved}/" position)
      if(entry STREQUAL resolved OR position EQUAL 0)
        set(kept TRUE)
      endif()
    endforeach()
    string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" pattern "${target}")
    if(resolved STREQUAL "LICENSE" AND NOT license STREQUAL "LICENSE")
      string(REGEX REPLACE "LICENSE$" "${license}" renamed "${target}")
      string(REGEX REPLACE "\\]\\(${pattern}\\)" "](${renamed})" text "${text}")
    elseif(NOT kept)
      string(REGEX REPLACE "\\[([^]]*)\\]\\(${pattern}\\)" "\\1" text "${text}")
    endif()
  endforeach()
  file(WRITE "${OUTPUT}" "${text}")
endfunction()
