# brev_check_compile_reads(), called by brev_check_floors(): a build step that
# refuses a compile that read a file it may not (cmake/check-compile-reads.py
# says why and how): a product compile that read a file of the tree from
# outside its include folders and its own sources (an include that climbs
# out of its folder, however it is written), and a compile that read a file
# of a floor its target's does not stand on (cmake/floors.txt), the file's
# links resolved and a copy the build made taken for its original. It reads
# what the compiler said each compile read, so it runs once the targets of
# the floors are built, and then reads only the compiles done since it last
# passed.

include_guard(GLOBAL)
include(BrevTargetFacts)

function(brev_check_compile_reads)
  get_property(table GLOBAL PROPERTY BREV_FLOORS_TABLE)
  brev_target_facts(facts)
  brev_compile_commands(compile_commands)
  brev_built_targets_under("${CMAKE_SOURCE_DIR}"
    "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" targets)
  set(built "")
  foreach(target IN LISTS targets)
    brev_floor_of(${target} floor)
    if(floor)
      list(APPEND built ${target})
    endif()
  endforeach()
  # Ninja keeps what each compile read in its log, a Makefile build beside
  # each object.
  set(deps "")
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(deps --ninja-deps "${CMAKE_BINARY_DIR}/.ninja_deps")
  endif()
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-compile-reads.py")
  set(stamp "${CMAKE_BINARY_DIR}/compile_reads.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" --floors "${table}" --facts "${facts}"
      --compile-commands "${compile_commands}"
      --roots "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}" --stamp "${stamp}" ${deps}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${built} "${table}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/floors.py"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py" "${facts}" "${compile_commands}"
    COMMENT "Checking that no compile read a file from where its target may not"
    VERBATIM)
  add_custom_target(compile_reads ALL DEPENDS "${stamp}")
endfunction()
