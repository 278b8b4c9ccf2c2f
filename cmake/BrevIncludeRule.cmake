# brev_check_relative_includes(<name> FOLDERS <folders...>): a build step that
# refuses a compile of a product source under FOLDERS (tests left out) that
# read a file of the tree from outside its include folders and its own
# sources: an include that climbs out of its folder, however it is written
# (cmake/check-relative-includes.py says why and how). It reads what the
# compiler said each compile read, so it runs once the targets under FOLDERS
# are built, and then reads only the compiles done since it last passed.

include(BrevTargetFacts)

function(brev_check_relative_includes name)
  cmake_parse_arguments(CHECK "" "" "FOLDERS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  brev_target_facts(facts)
  brev_compile_commands(compile_commands)
  set(folders "")
  set(built "")
  foreach(folder IN LISTS CHECK_FOLDERS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    list(APPEND folders "${folder}")
    if(EXISTS "${folder}/CMakeLists.txt")
      brev_targets_under("${folder}" targets)
      foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(by_hand ${target} EXCLUDE_FROM_ALL)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT by_hand)
          list(APPEND built ${target})
        endif()
      endforeach()
    endif()
  endforeach()
  # Ninja keeps what each compile read in its log, a Makefile build beside
  # each object.
  set(deps "")
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(deps --ninja-deps "${CMAKE_BINARY_DIR}/.ninja_deps")
  endif()
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-relative-includes.py")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" --facts "${facts}"
      --compile-commands "${compile_commands}"
      --roots "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" --stamp "${stamp}" ${deps} ${folders}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${built} "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py" "${facts}" "${compile_commands}"
    COMMENT "Checking that no product source includes through a path that climbs out of its folder"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")
endfunction()
