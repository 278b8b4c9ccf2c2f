# brev_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABEL <unit|gui|pg|ftp|smtp...>]
#               [ENV <VAR=value...>] [TIMEOUT <seconds>])
# One GoogleTest executable; its cases are discovered when ctest runs. LABEL takes
# one or more labels (default unit); a gui label runs the cases offscreen.
if(BREV_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(brev_add_test name)
  if(NOT BREV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABEL" ${ARGN})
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
  add_executable(${name} ${T_SOURCES})
  # Every test may name what it needs from outside (testsupport/outside_needs.h).
  target_link_libraries(${name} PRIVATE ${T_LIBS} brevtestsupport GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  brev_label_discovered_tests(${name} ${T_LABEL})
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
