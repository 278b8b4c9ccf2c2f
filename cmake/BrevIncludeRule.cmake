# brev_check_relative_includes(<name> FOLDERS <folders...>): a build step that
# refuses an include climbing out of its folder ("../") in the sources under
# FOLDERS, tests left out (cmake/check-relative-includes.py says why). It runs
# again whenever a source there changes or is added.
function(brev_check_relative_includes name)
  cmake_parse_arguments(CHECK "" "" "FOLDERS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-relative-includes.py")
  set(patterns "")
  set(folders "")
  foreach(folder IN LISTS CHECK_FOLDERS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    list(APPEND folders "${folder}")
    foreach(suffix IN ITEMS c cc cpp h hpp)
      list(APPEND patterns "${folder}/*.${suffix}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" ${folders}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${sources} "${script}"
    COMMENT "Checking that no product source includes through a path that climbs out of its folder"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${stamp}")
endfunction()
