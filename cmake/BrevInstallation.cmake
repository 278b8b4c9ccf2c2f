# brev_add_installation_target(<name>)
# A target that builds what an installation is laid out from: every program
# and shared library that lands in bin/ (install-layout.sh copies that folder),
# and none of the tests, which land in tests/, nor a tool built only on demand
# (EXCLUDE_FROM_ALL). Call it once every folder has been added.
# Its parts are listed in <build>/<name>-parts.txt, one a line: the part's
# file name, and "test" after it where it links GoogleTest (a test program,
# which the test installation.parts refuses).
function(brev_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    brev_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(brev_add_installation_target name)
  brev_collect_targets(${CMAKE_SOURCE_DIR} all)
  set(parts)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    # A tool left out of the default build (a developer's, run by hand) is
    # no part of an installation either.
    get_target_property(by_hand ${target} EXCLUDE_FROM_ALL)
    if(folder STREQUAL "${CMAKE_BINARY_DIR}/bin" AND NOT by_hand)
      list(APPEND parts ${target})
      get_target_property(links ${target} LINK_LIBRARIES)
      set(kind "")
      if(links MATCHES "(^|;)(GTest::|gtest|gmock)")
        set(kind " test")
      endif()
      string(APPEND listed "$<TARGET_FILE_NAME:${target}>${kind}\n")
    endif()
  endforeach()
  add_custom_target(${name} DEPENDS ${parts})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${name}-parts.txt CONTENT "${listed}")
endfunction()
