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

# brev_engine_folder_module(<target> [SUBFOLDER <folder>])
# Marks a library the full-text engine loads by name from its engine folder
# (or from a subfolder of it), or one that such a library loads from beside
# itself. The installation target lists each of its parts so marked in
# <build>/<name>-engine-folder.txt, one a line: the file name, after
# "<folder>/" for a subfolder; install-layout.sh lays out the engine folder
# from that list, and its test checks the folder against the same list.
function(brev_engine_folder_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUBFOLDER" "")
  set_property(TARGET ${target} PROPERTY BREV_ENGINE_SUBFOLDER "${arg_SUBFOLDER}")
  set_property(GLOBAL APPEND PROPERTY BREV_ENGINE_FOLDER_MODULES ${target})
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
  get_property(modules GLOBAL PROPERTY BREV_ENGINE_FOLDER_MODULES)
  set(engine_folder "")
  foreach(target IN LISTS modules)
    if(NOT target IN_LIST parts)
      message(FATAL_ERROR "${target} is marked for the engine folder but is no part of the installation")
    endif()
    get_target_property(subfolder ${target} BREV_ENGINE_SUBFOLDER)
    if(subfolder)
      string(APPEND engine_folder "${subfolder}/")
    endif()
    string(APPEND engine_folder "$<TARGET_FILE_NAME:${target}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${name}-engine-folder.txt CONTENT "${engine_folder}")
endfunction()
