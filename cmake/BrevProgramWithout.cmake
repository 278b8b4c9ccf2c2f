# A program that must not carry another program's code (the launcher does
# without the search program's windows) can still come to: one link of a
# library it uses to a library above is enough, or a source of one compiled
# into a library of its own, and the program still builds and runs.
#
# brev_check_program_without(<program> FOLDER <folder> SHARING <libraries...>)
# keeps <program> clear of every library defined under <folder> (the other
# program's) but those named SHARING, and of every library that only those
# stand on; none is named by hand, so a library added there is kept out as
# well. It checks twice:
# - once every folder is added, the configuration stops when the program
#   stands on one of them through its links, directly or through others;
# - a build step reads the program's link map (what the linker took: its
#   objects and the archive members it pulled in) and the objects of those
#   libraries (cmake/check-program-without.py), and stops the build when the
#   link took a member of one of them or an object that defines a symbol one
#   of them defines. It reads objects, not the program: what a link strips
#   (-s) or turns local (hidden visibility) counts the same.

include(BrevTargetFacts)

function(brev_check_program_without program)
  cmake_parse_arguments(CHECK "" "FOLDER" "SHARING" ${ARGN})
  get_filename_component(folder "${CHECK_FOLDER}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${program}.map")
  target_link_options(${program} PRIVATE "LINKER:-Map=${map}")
  # The libraries are all known only once every folder is added.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL _brev_check_program_without [[${program}]] [[${folder}]] [[${map}]] [[${CMAKE_CURRENT_BINARY_DIR}]]
    [[${CHECK_SHARING}]])")
endfunction()

function(_brev_check_program_without program folder map stamp_dir sharing)
  brev_libraries_under("${folder}" libraries STATIC SHARED MODULE OBJECT INTERFACE)
  foreach(library IN LISTS sharing)
    if(NOT library IN_LIST libraries)
      message(FATAL_ERROR "${program} shares ${library}, which is no library under ${folder}")
    endif()
  endforeach()
  set(others "")
  foreach(library IN LISTS libraries)
    if(NOT library IN_LIST sharing)
      list(APPEND others ${library})
    endif()
  endforeach()

  # What the program may stand on: what it reaches through its links without
  # passing through one of the others. It does without the others and all
  # that they stand on beyond that.
  brev_stands_on(${program} own AVOIDING ${others})
  set(without "")
  foreach(library IN LISTS others)
    brev_stands_on(${library} below)
    foreach(item IN LISTS library below)
      if(NOT item IN_LIST own AND NOT item IN_LIST without)
        list(APPEND without ${item})
      endif()
    endforeach()
  endforeach()

  # A step from what it may stand on into what it does without.
  set(steps "")
  foreach(target IN LISTS program own)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface_links)
      brev_link_names("${item}" names)
      foreach(name IN LISTS names)
        if(name IN_LIST without)
          list(APPEND steps "${target} links ${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(steps)
    list(REMOVE_DUPLICATES steps)
    list(JOIN steps "\n  " listed)
    message(FATAL_ERROR "${program} stands on libraries it must do without:\n  ${listed}")
  endif()

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  brev_target_facts(facts)
  # The link runs where the build files put it: Ninja's at the top of the
  # build, a Makefile's in the program's folder.
  get_target_property(link_dir ${program} BINARY_DIR)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_dir "${CMAKE_BINARY_DIR}")
  endif()
  set(checked "")
  foreach(library IN LISTS without)
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND checked ${library})
    endif()
  endforeach()
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-program-without.py")
  set(stamp "${stamp_dir}/${program}_without_checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${facts}" "${program}" "${map}" "${link_dir}" ${checked}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${program} ${checked} "${facts}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/object_symbols.py"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that ${program} carries no code of the libraries it must do without"
    VERBATIM)
  add_custom_target(${program}_without ALL DEPENDS "${stamp}")
endfunction()
