# The configuration judges the links as they are written (brev_check_floors,
# cmake/BrevFloors.cmake), and reads the names inside a generator expression;
# but a name the expression makes (composed, taken from a property, changed
# in case) is known only once CMake generates the build.
# brev_check_floor_links(), called by brev_check_floors(), adds a build step
# (cmake/check-floor-links.py) that judges the links again as the targets'
# facts give them, every expression evaluated, and stops the build at one
# that does not run down the floors (cmake/floors.txt).

include_guard(GLOBAL)
include(BrevTargetFacts)

function(brev_check_floor_links)
  get_property(table GLOBAL PROPERTY BREV_FLOORS_TABLE)
  brev_target_facts(facts)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-floor-links.py")
  set(stamp "${CMAKE_BINARY_DIR}/floor_links.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${table}" "${facts}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${table}" "${facts}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/floors.py"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that the links, as the build makes them, run only down the floors"
    VERBATIM)
  add_custom_target(floor_links ALL DEPENDS "${stamp}")
endfunction()
