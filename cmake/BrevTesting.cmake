# brev_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABEL <unit|gui|pg|ftp|smtp...>]
#               [ENV <VAR=value...>] [TIMEOUT <seconds>])
# One GoogleTest executable; its cases are discovered when ctest runs
# (brev_discover_tests). LABEL takes one or more labels (default unit); a gui
# label runs the cases offscreen.
if(BREV_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Every discovered case runs through it: it fails a command that did not
  # run its case, and ends whatever the program left running
  # (scripts/case_runner.cpp).
  add_executable(case_runner ${CMAKE_CURRENT_LIST_DIR}/../scripts/case_runner.cpp)
  set_target_properties(case_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The runner's exit status for a case that skipped, ctest's SKIP_RETURN_CODE
  # of every discovered case (scripts/declared_tests.py holds the same number).
  set(BREV_CASE_SKIPPED_STATUS 77)
  target_compile_definitions(case_runner PRIVATE BREV_CASE_SKIPPED_STATUS=${BREV_CASE_SKIPPED_STATUS})
endif()
set(BREV_TEST_LISTING_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckTestListing.cmake)
set(BREV_UNITTEST_GROUP_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../scripts/tests/unittest_group.py)

function(brev_add_test name)
  if(NOT BREV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABEL" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Every test may name what it needs from outside (testsupport/outside_needs.h).
  target_link_libraries(${name} PRIVATE ${T_LIBS} brevtestsupport GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(options)
  if(T_TIMEOUT)
    list(APPEND options TIMEOUT ${T_TIMEOUT})
  endif()
  brev_discover_tests(${name} ${options} LABEL ${T_LABEL} ENV ${T_ENV})
endfunction()

# brev_discover_tests(<target> [TEST_PREFIX <prefix>] [LABEL <labels...>] [ENV <VAR=value...>]
#                     [TIMEOUT <seconds>])
# The one way a GoogleTest program's cases reach ctest (brev_check_test_programs
# refuses any other): each case runs alone, in the program's build folder,
# through case_runner, with the time limit given (default 120 s), the
# environment and the labels (default unit; gui runs the cases offscreen).
# Whether a case skipped is case_runner's word alone: its exit status, ctest's
# SKIP_RETURN_CODE (the runner keeps the text of the discovery's own skip
# pattern out of the output it passes on).
# The program's listing is the framework's alone, so that no case can hide
# from the discovery: it is linked with GoogleTest's own main whole, so that
# a main of its own does not link ("multiple definition of `main'"), and the
# build refuses it when it lists fewer cases than an explicit
# --gtest_filter=* shows (a filter it sets itself; CheckTestListing.cmake).
function(brev_discover_tests target)
  cmake_parse_arguments(T "" "TIMEOUT;TEST_PREFIX" "ENV;LABEL" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(env ${T_ENV})
  if("gui" IN_LIST T_LABEL)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest "$<LINK_LIBRARY:WHOLE_ARCHIVE,GTest::gtest_main>")
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "$<TARGET_FILE:case_runner>"
    BREV_TEST_PROGRAM TRUE)
  add_dependencies(${target} case_runner)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -P ${BREV_TEST_LISTING_CHECK}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
  set(prefix)
  if(T_TEST_PREFIX)
    set(prefix TEST_PREFIX ${T_TEST_PREFIX})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    ${prefix}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    # The environment last: an empty one drops out of the flattened list.
    PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE ${BREV_CASE_SKIPPED_STATUS} ENVIRONMENT "${env}")
  brev_label_discovered_tests(${target} ${T_LABEL})
endfunction()

# brev_add_unittest_group(<name> <folder> <module.Class>)
# A group of Python tests (a unittest TestCase of a module in <folder>) as the
# ctest test <name>, judged as a discovered case is: it fails when the group
# ran no test, and a skip is case_runner's skip status, SKIP_RETURN_CODE
# (scripts/tests/unittest_group.py); no property of its output decides.
function(brev_add_unittest_group name folder group)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${BREV_UNITTEST_GROUP_RUNNER} ${group}
    WORKING_DIRECTORY ${folder})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${BREV_CASE_SKIPPED_STATUS})
endfunction()

# brev_test_code(<targets...>): marks what only tests run (a double, a
# recording module, a fixture, a peer program) as test code, as every test
# program is: the floors (cmake/BrevFloors.cmake) place it by its folder and
# let it link what it tests.
function(brev_test_code)
  set_target_properties(${ARGN} PROPERTIES BREV_TEST_CODE TRUE)
endfunction()

# brev_check_test_programs(): called once every target is known; refuses a
# program whose cases ctest discovers without brev_discover_tests.
function(brev_check_test_programs)
  brev_collect_targets(${CMAKE_SOURCE_DIR} all)
  set(bypassing)
  foreach(target IN LISTS all)
    get_property(discovered TARGET ${target} PROPERTY CTEST_DISCOVERED_TEST_COUNTER SET)
    get_property(gated TARGET ${target} PROPERTY BREV_TEST_PROGRAM)
    if(discovered AND NOT gated)
      list(APPEND bypassing ${target})
    endif()
  endforeach()
  if(bypassing)
    list(JOIN bypassing ", " named)
    message(FATAL_ERROR "Test programs whose cases reach ctest without brev_discover_tests "
      "(cmake/BrevTesting.cmake), which runs each case through case_runner and keeps the program's "
      "listing the framework's own: ${named}")
  endif()
endfunction()

# brev_label_discovered_tests(<target> <labels...>)
# Gives every case that gtest_discover_tests found in the target the labels.
# They are set after the discovery, by a script ctest includes next: the
# discovery flattens the list values of its PROPERTIES.
function(brev_label_discovered_tests target)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  file(WRITE "${script}"
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARGN}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# brev_lock_discovered_tests(<target> <resource>)
# Keeps the target's cases from running beside other cases that hold the same
# resource (ctest's RESOURCE_LOCK), set after discovery like the labels.
function(brev_lock_discovered_tests target resource)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_lock.cmake")
  file(WRITE "${script}"
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES RESOURCE_LOCK \"${resource}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# brev_add_fuzzer(<name> SOURCES <files...> [INCLUDES <dirs...>] [LIBS <libs...>])
# A libFuzzer target with the address and undefined-behaviour sanitizers,
# built only with BREV_BUILD_FUZZERS (clang); its sources are compiled into it
# with the same instrumentation.
function(brev_add_fuzzer name)
  if(NOT BREV_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
