# An include that runs up is refused by the include roots, and a link that runs
# up by the floors (cmake/BrevFloors.cmake); but a library can still declare a
# function of a library above it by hand and call it, or define it weakly
# itself: the program that links both links the one above. brev_check_floor_symbols(),
# called by brev_check_floors(), adds a build step that lists every symbol
# each library of the tree needs and refuses one that only a library it does
# not stand on (through its links) defines, and a weak definition of one that
# such a library defines for good. Symbols of outside packages and of the
# system are no concern of it.
#
# The step reads the objects compiled for each library once they are built
# (cmake/check-floor-symbols.py over the targets' facts, which say what each
# library stands on), so it runs whenever one of them changes. A weak
# reference counts as a need, a weak definition as a stand-in, and a shared library is read for what it
# defines and what it needs, however its link strips or hides them: its link
# may leave a symbol open, which the program that loads it then supplies.
#
# A library meant to be linked beside another that its programs always link
# (a host's helper that calls the engine's exports, which the host takes from
# libombrel.so and a test from the static floors) names it in its
# BREV_LINKED_BESIDE property: the check counts it as stood on.
#
# A symbol that only a program of the tree defines is a call up into it (a
# weak reference that the program fills, say): the step reads the programs'
# own objects too, every program's, those left out of the default build
# among them (one built only on request, or only as another target's
# dependency, defines such a symbol as well), and so runs once they are
# linked: the default build makes them for it.

include_guard(GLOBAL)
include(BrevTargetFacts)

function(brev_check_floor_symbols)
  set(CHECK_NAME floor_symbols)
  brev_libraries_under("${CMAKE_SOURCE_DIR}" libraries STATIC SHARED MODULE OBJECT)
  brev_typed_targets_under("${CMAKE_SOURCE_DIR}" "^EXECUTABLE$" programs)
  brev_target_facts(facts)
  set(stamp "${CMAKE_BINARY_DIR}/${CHECK_NAME}.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-floor-symbols.py" "${facts}" ${libraries}
      --programs ${programs}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${libraries} ${programs} "${facts}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-floor-symbols.py"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/object_symbols.py" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that no library calls one it does not stand on"
    VERBATIM)
  add_custom_target(${CHECK_NAME} ALL DEPENDS "${stamp}")
endfunction()
