# A header is found through the include folders a compile is given, and a
# library gives those it shows to whatever links it: an include folder of a
# floor above lets a target include the headers of code it may not call.
#
# brev_check_include_folders(), called by brev_check_floors(), adds a build
# step (cmake/check-include-folders.py) that stops the build when a target
# was compiled with, or shows, an include folder that reaches a floor its own
# does not stand on (cmake/floors.txt): the floor of the folder, of a floor
# folder inside it, or of a link inside it. The folders are read as the build
# uses them (generator expressions and other targets' properties evaluated,
# "../" steps taken out, links resolved). Test code of a floor that is not
# sealed is left out: it may link, and include, anything.

include_guard(GLOBAL)
include(BrevTargetFacts)

function(brev_check_include_folders)
  get_property(table GLOBAL PROPERTY BREV_FLOORS_TABLE)
  brev_target_facts(facts)
  brev_compile_commands(compile_commands)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-include-folders.py")
  set(stamp "${CMAKE_BINARY_DIR}/include_folders.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${table}" "${facts}" "${compile_commands}"
      "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${table}" "${facts}" "${compile_commands}" "${script}"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/floors.py" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that no target includes from a floor its own does not stand on"
    VERBATIM)
  add_custom_target(include_folders ALL DEPENDS "${stamp}")
endfunction()
