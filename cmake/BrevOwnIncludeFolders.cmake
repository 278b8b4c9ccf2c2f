# A library reaches the headers of the libraries it links through their include
# folders, and nothing else: so an include that runs up does not build, as
# long as no include folder holds the headers of two libraries. Where one
# folder builds a lower library and the windows above it, a shared include
# folder would let the lower include the upper's headers unseen.
#
# brev_check_own_include_folders(FOLDERS <folders...>), called once all
# folders are added, adds a build step (cmake/check-own-include-folders.py)
# that stops the build when a library defined under FOLDERS compiles with, or
# shows, an include folder that is, holds or lies inside a folder another of
# them shows as its own, and it does not stand on that other: the folders as
# the build uses them, generator expressions and other targets' properties
# evaluated, "../" steps taken out.

include(BrevTargetFacts)

function(brev_check_own_include_folders)
  cmake_parse_arguments(CHECK "" "" "FOLDERS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(folders "")
  foreach(folder IN LISTS CHECK_FOLDERS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    list(APPEND folders "${folder}")
  endforeach()
  brev_target_facts(facts)
  brev_compile_commands(compile_commands)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-own-include-folders.py")
  set(stamp "${CMAKE_BINARY_DIR}/own_include_folders.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${facts}" "${compile_commands}" ${folders}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${facts}" "${compile_commands}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that each library's include folder holds its own headers alone"
    VERBATIM)
  add_custom_target(own_include_folders ALL DEPENDS "${stamp}")
endfunction()
