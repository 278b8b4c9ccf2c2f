# A program that must not carry another program's code (the launcher does
# without the search program's windows) can still come to link it: one link
# of a library it uses to a library above is enough, and the program still
# builds and runs. brev_check_program_without(<program> LIBRARIES <libraries...>)
# adds a build step that reads the built program and those libraries
# (cmake/check-program-without.py) and stops the build when the program
# defines a symbol that one of the libraries defines.

function(brev_check_program_without program)
  cmake_parse_arguments(CHECK "" "" "LIBRARIES" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(files "")
  foreach(library IN LISTS CHECK_LIBRARIES)
    list(APPEND files "$<TARGET_FILE:${library}>")
  endforeach()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${program}_without_checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-program-without.py"
      "$<TARGET_FILE:${program}>" ${files}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${program} ${CHECK_LIBRARIES} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-program-without.py"
    COMMENT "Checking that ${program} carries none of ${CHECK_LIBRARIES}"
    VERBATIM)
  add_custom_target(${program}_without ALL DEPENDS "${stamp}")
endfunction()
