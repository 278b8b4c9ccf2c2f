# A program that must not carry another program's code (the launcher does
# without the search program's windows) keeps it out by the floors: its own
# stands on none of theirs (cmake/floors.txt), so the configuration stops at
# a link that would bring one in. Code can still come in without a link: a
# source of theirs compiled into a library of its own, or a copy of their
# functions made static or inline.
#
# brev_check_program_without(<program> FOLDER <folder>) adds a build step
# that reads the program's link map (what the linker took: its objects and
# the archive members it pulled in) and the objects of every library defined
# under <folder> that the program's floor does not stand on
# (cmake/check-program-without.py), and stops the build when the link took a
# member of one of them, or an object that defines, by the same name, a
# function or object one of them defines for good: strong, weak (an inline
# copy) or local to its object (a static copy). It reads objects, not the
# program: what a link strips (-s) or turns local (hidden visibility) counts
# the same.

include_guard(GLOBAL)
include(BrevTargetFacts)

function(brev_check_program_without program)
  cmake_parse_arguments(CHECK "" "FOLDER" "" ${ARGN})
  get_filename_component(folder "${CHECK_FOLDER}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${program}.map")
  target_link_options(${program} PRIVATE "LINKER:-Map=${map}")
  # The libraries are all known only once every folder is added.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _brev_check_program_without [[${program}]] [[${folder}]] [[${map}]] [[${CMAKE_CURRENT_BINARY_DIR}]])")
endfunction()

function(_brev_check_program_without program folder map stamp_dir)
  brev_floor_of(${program} floor)
  get_property(reach GLOBAL PROPERTY BREV_FLOOR_REACH_${floor})
  brev_libraries_under("${folder}" libraries STATIC SHARED MODULE OBJECT)
  set(without "")
  foreach(library IN LISTS libraries)
    brev_floor_of(${library} theirs)
    if(NOT theirs STREQUAL floor AND NOT theirs IN_LIST reach)
      list(APPEND without ${library})
    endif()
  endforeach()

  brev_target_facts(facts)
  # The link runs where the build files put it: Ninja's at the top of the
  # build, a Makefile's in the program's folder.
  get_target_property(link_dir ${program} BINARY_DIR)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_dir "${CMAKE_BINARY_DIR}")
  endif()
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-program-without.py")
  set(stamp "${stamp_dir}/${program}_without_checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${facts}" "${program}" "${map}" "${link_dir}" ${without}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${program} ${without} "${facts}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/object_symbols.py"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that ${program} carries no code of the libraries it must do without"
    VERBATIM)
  add_custom_target(${program}_without ALL DEPENDS "${stamp}")
endfunction()
