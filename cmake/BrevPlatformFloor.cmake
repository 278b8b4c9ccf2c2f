# platform/ is the floor of everything: its libraries, programs and tests
# stand on one another and on outside packages only. A header is found through
# the include folders a target links in, so a platform target that links, or
# names the include folder of, anything built outside platform/ could include
# the programs or the engine above it. brev_check_platform_floor(), called
# once all folders are added:
# - walks every target defined under platform/ (links resolve by name, in any
#   order) and stops the configuration at a link to a target built elsewhere
#   in the tree (a link wrapped in a generator expression counts the same);
# - adds a build step (cmake/check-platform-floor.py) that stops the build
#   when a compile of such a target was given an include folder of the tree
#   outside platform/, or the target shows one: the folders as the build
#   uses them, generator expressions and other targets' properties evaluated,
#   "../" steps taken out.

include(BrevTargetFacts)

# True when a link item names a target built in this tree (not an outside
# package, a linker flag, a file or a ::@ marker around links made from
# another folder).
function(_brev_built_here item out)
  set(${out} FALSE PARENT_SCOPE)
  if(TARGET "${item}")
    get_target_property(imported "${item}" IMPORTED)
    if(NOT imported)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(brev_check_platform_floor)
  set(platform "${CMAKE_SOURCE_DIR}/platform")
  file(GLOB folders LIST_DIRECTORIES true "${platform}/*")
  set(steps_up "")
  foreach(folder IN LISTS folders)
    if(NOT EXISTS "${folder}/CMakeLists.txt")
      continue()
    endif()
    brev_targets_under("${folder}" targets)
    foreach(target IN LISTS targets)
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(item IN LISTS links interface_links)
        # A target wrapped in a generator expression is linked all the same.
        brev_link_names("${item}" names)
        foreach(name IN LISTS names)
          _brev_built_here("${name}" built_here)
          if(built_here)
            get_target_property(linked_dir "${name}" SOURCE_DIR)
            string(FIND "${linked_dir}/" "${platform}/" at)
            if(NOT at EQUAL 0)
              list(APPEND steps_up "${target} links ${name} (${linked_dir})")
            endif()
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(steps_up)
    list(REMOVE_DUPLICATES steps_up)
    list(JOIN steps_up "\n  " listed)
    message(FATAL_ERROR "platform stands on nothing above it, but:\n  ${listed}")
  endif()

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  brev_target_facts(facts)
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-platform-floor.py")
  brev_compile_commands(compile_commands)
  set(stamp "${CMAKE_BINARY_DIR}/platform_floor.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${Python3_EXECUTABLE} "${script}" "${facts}" "${compile_commands}" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${facts}" "${compile_commands}" "${script}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/target_facts.py"
    COMMENT "Checking that platform includes from nothing above it"
    VERBATIM)
  add_custom_target(platform_floor ALL DEPENDS "${stamp}")
endfunction()
