# A library reaches the headers of the libraries it links through their include
# folders, and nothing else: so an include that runs up does not build, as
# long as no include folder holds the headers of two libraries. Where one
# folder builds a lower library and the windows above it, a shared include
# folder would let the lower include the upper's headers unseen.
#
# brev_check_own_include_folders(FOLDERS <folders...>) walks every library
# defined under FOLDERS once all folders are added and stops the configuration
# when an include folder one of them compiles with is, or holds, a folder that
# another of them shows to those that link it.

include(BrevTargetGraph)

# The include folders of <property> of <target>, a folder given for the build
# ($<BUILD_INTERFACE:…>) as that folder.
function(_brev_include_folders target property out)
  get_target_property(entries ${target} ${property})
  set(folders "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" entry "${entry}")
    if(entry AND NOT entry MATCHES "^\\$<")
      cmake_path(NORMAL_PATH entry)
      string(REGEX REPLACE "/$" "" entry "${entry}")
      list(APPEND folders "${entry}")
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(brev_check_own_include_folders)
  cmake_parse_arguments(CHECK "" "" "FOLDERS" ${ARGN})
  set(libraries "")
  foreach(folder IN LISTS CHECK_FOLDERS)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    if(EXISTS "${folder}/CMakeLists.txt")
      brev_libraries_under("${folder}" found STATIC SHARED MODULE OBJECT INTERFACE)
      list(APPEND libraries ${found})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)

  set(shared "")
  foreach(library IN LISTS libraries)
    _brev_include_folders(${library} INCLUDE_DIRECTORIES own)
    _brev_include_folders(${library} INTERFACE_INCLUDE_DIRECTORIES shown)
    set(reaches ${own} ${shown})
    foreach(other IN LISTS libraries)
      if(other STREQUAL library)
        continue()
      endif()
      _brev_include_folders(${other} INTERFACE_INCLUDE_DIRECTORIES others_shown)
      foreach(reached IN LISTS reaches)
        foreach(other_folder IN LISTS others_shown)
          string(FIND "${other_folder}/" "${reached}/" at)
          if(at EQUAL 0)
            list(APPEND shared "${library} includes from ${reached}, which holds the headers of ${other}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(shared)
    list(REMOVE_DUPLICATES shared)
    list(JOIN shared "\n  " listed)
    message(FATAL_ERROR "Each library's include folder holds its own headers alone, but:\n  ${listed}")
  endif()
endfunction()
