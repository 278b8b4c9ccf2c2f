# An include that runs up is refused by the include roots, and a link that runs
# up by the platform floor check; but a library can still declare a function of
# a library above it by hand and call it: the program that links both links it.
# brev_check_floor_symbols() adds a build step that lists every symbol each
# static library of the tree needs and refuses one that only a library it does
# not stand on (through its links) defines. Symbols of outside packages and of
# the system are no concern of it.
#
# The step reads the libraries once they are built (cmake/check-floor-symbols.py
# over a list of each library, its kind, its file and the libraries it stands
# on), so it runs whenever one of them changes. A shared library is read for
# what it exports and what it needs: its link may leave a symbol open, which
# the program that loads it then supplies.
#
# A library meant to be linked beside another that its programs always link
# (a host's helper that calls the engine's exports, which the host takes from
# libombrel.so and a test from the static floors) names it in its
# BREV_LINKED_BESIDE property: the check counts it as stood on.

include(BrevTargetGraph)

# The in-tree targets that <target> stands on through its links (and those
# named linked beside), itself left out, as a list in <out>.
function(_brev_stands_on target out)
  set(seen "")
  set(queue "${target}")
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    get_target_property(beside ${current} BREV_LINKED_BESIDE)
    foreach(item IN LISTS links interface_links beside)
      brev_link_names("${item}" names)
      foreach(name IN LISTS names)
        if(TARGET "${name}" AND NOT name IN_LIST seen AND NOT name STREQUAL target)
          get_target_property(imported "${name}" IMPORTED)
          get_target_property(aliased "${name}" ALIASED_TARGET)
          if(aliased)
            set(name "${aliased}")
          endif()
          if(NOT imported AND NOT name IN_LIST seen)
            list(APPEND seen "${name}")
            list(APPEND queue "${name}")
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# brev_check_floor_symbols([NAME <target>]): call once every folder is added.
function(brev_check_floor_symbols)
  cmake_parse_arguments(CHECK "" "NAME" "" ${ARGN})
  if(NOT CHECK_NAME)
    set(CHECK_NAME floor_symbols)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  brev_libraries_under("${CMAKE_SOURCE_DIR}" libraries)
  set(lines "")
  foreach(library IN LISTS libraries)
    _brev_stands_on(${library} below)
    get_target_property(type ${library} TYPE)
    string(REGEX REPLACE "_LIBRARY$" "" kind "${type}")
    list(JOIN below " " below_text)
    string(APPEND lines "${library}\t${kind}\t$<TARGET_FILE:${library}>\t${below_text}\n")
  endforeach()
  set(manifest "${CMAKE_BINARY_DIR}/floor_symbols/libraries.tsv")
  file(GENERATE OUTPUT "${manifest}" CONTENT "${lines}")
  set(stamp "${CMAKE_BINARY_DIR}/floor_symbols/checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-floor-symbols.py" "${manifest}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${libraries} "${manifest}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-floor-symbols.py"
    COMMENT "Checking that no library calls one it does not stand on"
    VERBATIM)
  add_custom_target(${CHECK_NAME} ALL DEPENDS "${stamp}")
endfunction()
