# cmake -DPROGRAM=<test program> -P CheckTestListing.cmake
#
# A build step of every test program (brev_discover_tests): refuses one that
# hides cases from its own listing. ctest finds the cases by the program's
# --gtest_list_tests, and every step of the test command counts them by it,
# so a case that a filter of the program's own leaves out (a flag it sets, a
# variable it puts in its environment) would run nowhere while every count
# agreed. An explicit --gtest_filter=* on the command line outweighs such a
# filter: both listings must be one.
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=<test program> -P CheckTestListing.cmake")
endif()

# The caller's own GoogleTest settings would change both listings alike or
# refuse a sound program: the listing is asked as the discovery asks it.
foreach(variable GTEST_FILTER GTEST_ALSO_RUN_DISABLED_TESTS GTEST_BRIEF)
  unset(ENV{${variable}})
endforeach()

# The cases of a listing, as "Suite.Case" names.
function(listed_cases out)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests ${ARGN}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests ${ARGN} failed (${status}):\n${listing}${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(cases)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)")
      list(APPEND cases "${suite}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+\\.)")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${cases}" PARENT_SCOPE)
endfunction()

listed_cases(own)
listed_cases(all --gtest_filter=*)
set(hidden ${all})
list(REMOVE_ITEM hidden ${own})
if(hidden)
  list(LENGTH hidden count)
  list(JOIN hidden "\n  " names)
  message(FATAL_ERROR "${PROGRAM} hides ${count} case(s) from its own listing (a filter of its own), which "
    "would then run nowhere; a test program's listing is GoogleTest's alone:\n  ${names}")
endif()
