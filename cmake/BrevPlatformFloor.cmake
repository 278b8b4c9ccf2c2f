# platform/ is the floor of everything: its libraries, programs and tests
# stand on one another and on outside packages only. A header is found through
# the include folders a target links in, so a platform target that links, or
# names the include folder of, anything built outside platform/ could include
# the programs or the engine above it (a link or a folder wrapped in a
# generator expression counts the same). brev_check_platform_floor() walks every
# target defined under platform/ once all folders are added (links resolve by
# name, in any order) and stops the configuration at the first such step up.

include(BrevTargetGraph)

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

# True when an include folder lies in the tree (sources or build) outside its
# platform/ folder.
function(_brev_folder_above folder out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(root IN ITEMS "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
    string(FIND "${folder}/" "${root}/" at)
    if(at EQUAL 0)
      string(FIND "${folder}/" "${root}/platform/" in_platform)
      if(NOT in_platform EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
      endif()
      return()  # the build folder lies inside the sources: it is judged alone
    endif()
  endforeach()
endfunction()

# The absolute folders an include entry names, seen through the generator
# expressions around them ($<BUILD_INTERFACE:…>, $<$<CONFIG:…>:…>): a folder
# given only for the build or for one configuration is reached all the same.
# A relative folder ($<INSTALL_INTERFACE:include>) lies under the installation.
function(_brev_include_entry_folders entry out)
  string(REPLACE "$<" ";" entry "${entry}")
  string(REPLACE ">" ";" entry "${entry}")
  string(REPLACE ":" ";" entry "${entry}")
  set(folders "")
  foreach(part IN LISTS entry)
    if(IS_ABSOLUTE "${part}")
      list(APPEND folders "${part}")
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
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
      get_target_property(includes ${target} INCLUDE_DIRECTORIES)
      get_target_property(interface_includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(entry IN LISTS includes interface_includes)
        _brev_include_entry_folders("${entry}" folders_included)
        foreach(folder_included IN LISTS folders_included)
          _brev_folder_above("${folder_included}" above)
          if(above)
            list(APPEND steps_up "${target} includes from ${folder_included}")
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
endfunction()
