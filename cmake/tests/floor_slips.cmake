# Plants the ways past the floors that SLIPS names in the fixture tree TREE
# (cmake/tests/floor_slips), configures and builds it in BUILD with GENERATOR,
# every step that can run, and fails unless the configuration or the build
# was refused for each of them by its name (below); with no SLIPS, unless
# both pass. OUTSIDE is a folder outside the tree, BREV_CMAKE_DIR the cmake
# folder of the tree under test.
#
#   cmake -DTREE=... -DBUILD=... -DOUTSIDE=... -DGENERATOR=... -DSLIPS=a;b
#         -DBREV_CMAKE_DIR=... -P floor_slips.cmake

# What refuses each slip, and how.
set(refused_link_up
  "walk \\(search/walk\\) links results \\(search/results\\), which search/walk does not stand on")
# A link up that a deferred call makes after the check is called.
set(refused_deferred_link
  "store \\(search/store\\) links results \\(search/results\\), which search/store does not stand on")
# A link up through a double of the program's own folder (test code).
set(refused_test_code_link
  "launcher \\(launcher\\) links results \\(search/results\\) through test code launcher_double, which launcher does not stand on")
# The same, the double's link named by a generator expression that makes
# the name, refused as the tree is built.
set(refused_hidden_test_code_link
  "launcher \\(launcher\\) links results \\(search/results\\) through test code launcher_hidden_double, which launcher does not stand on")
# A header of walk's include folder that is a link to one of results.
set(refused_linked_header
  "walk \\(search/walk\\): search/walk/src/slip_linked_header.cpp reads [^\n]*/walk/linked.h, which is search/results/include/results/results.h, of search/results")
# An include folder outside the tree that is a link to results'.
set(refused_link_folder
  "walk \\(search/walk\\) includes from [^\n]*/slip_link_folder, of search/results")
# A tests/ source in a library: the library is no test.
set(refused_tests_source "walk: search/walk/tests/slip_tests_source.cpp reads search/walk/private/hidden.h")
# A README of a tests/ folder among a library's sources.
set(refused_readme "store: search/store/src/slip_readme.cpp reads search/store/private/kept.h")
# A copy the build makes of a header of results.
set(refused_generated_copy
  "walk \\(search/walk\\): search/walk/src/slip_generated_copy.cpp reads [^\n]*/slip_generated_copy.h, a copy of search/results/include/results/results.h, of search/results")
# A source of results compiled into walk.
set(refused_upper_source
  "walk \\(search/walk\\): search/results/src/slip_upper_source.cpp is compiled, of search/results")
# A weak definition in walk of a function of results.
set(refused_weak_definition
  "walk needs slip_weak_definition\\(\\), defined weakly, standing in for the one in results, which it does not link")
# A weak reference in store to a function that only the launcher defines.
set(refused_weak_reference
  "store needs slip_weak_reference\\(\\), defined only in the program launcher, which no library links")
# The same, to functions that only a program left out of the default build
# defines: one built only on request, and one the default build makes as
# the launcher's dependency.
set(refused_on_request_program
  "store needs slip_on_request_program\\(\\), defined only in the program launcher_on_request, which no library links")
set(refused_dependency_program
  "store needs slip_dependency_program\\(\\), defined only in the program launcher_dependency, which no library links")
# A weak definition in store of a function that the launcher defines.
set(refused_weak_default
  "store needs slip_weak_default\\(\\), defined weakly, standing in for the one in the program launcher, which no library links")
# An inline copy of a function of results in the launcher.
set(refused_inline_copy "results \\(through slip_inline_copy.cpp.o: slip_inline_copy\\(\\)\\)")
# A static copy of a function of results in the launcher.
set(refused_static_copy "results \\(through slip_static_copy.cpp.o: slip_static_copy\\(\\)\\)")

file(REMOVE_RECURSE "${BUILD}" "${OUTSIDE}")
execute_process(COMMAND ${CMAKE_COMMAND} -G "${GENERATOR}" -S "${TREE}" -B "${BUILD}" "-DSLIPS=${SLIPS}"
    "-DOUTSIDE=${OUTSIDE}" "-DBREV_CMAKE_DIR=${BREV_CMAKE_DIR}"
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(built 1)
if(configured EQUAL 0)
  if(GENERATOR MATCHES "Ninja")
    set(keep_going -k 0)
  else()
    set(keep_going -k)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD}" -- ${keep_going}
    RESULT_VARIABLE built OUTPUT_VARIABLE build_output ERROR_VARIABLE build_output)
  string(APPEND output "${build_output}")
endif()
if(NOT SLIPS)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "The fixture with no slip is refused:\n${output}")
  endif()
  return()
endif()
if(built EQUAL 0)
  message(FATAL_ERROR "The fixture with ${SLIPS} builds:\n${output}")
endif()
set(missed "")
foreach(slip IN LISTS SLIPS)
  if(NOT DEFINED refused_${slip})
    message(FATAL_ERROR "No slip is named ${slip}")
  endif()
  if(NOT output MATCHES "${refused_${slip}}")
    list(APPEND missed ${slip})
  endif()
endforeach()
if(missed)
  message(FATAL_ERROR "Not refused by name: ${missed}\n${output}")
endif()
message(STATUS "Refused, each by name: ${SLIPS}")
