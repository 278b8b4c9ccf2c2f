# The build's structure checks judge what the toolchain was told and did, not
# how a CMakeLists.txt spells it: a folder written with "../" or taken from
# another target's property, a library's objects before its link strips or
# hides their symbols. brev_target_facts(<out>) puts in <out> the file that
# lists, for every library and program of the tree, what CMake knows of it
# only once it generates the build (cmake/target_facts.py reads it):
#
#   <target> kind <TYPE>                  STATIC_LIBRARY, EXECUTABLE ...
#   <target> source_dir <folder>          the folder whose CMakeLists.txt made it
#   <target> binary_dir <folder>          its build folder
#   <target> file <path>                  what it builds (libraries and programs)
#   <target> objects <path>...            the objects compiled for it
#   <target> source_folders <folder>...   the folders of its own sources
#   <target> shows <folder>...            the include folders it shows to those
#                                         that link it, its own
#   <target> reshows <folder>...          those it shows as another target's
#                                         ($<TARGET_PROPERTY:other,...>)
#   <target> stands_on <target>...        what it links, directly or not (libraries)
#   <target> links <item>...              what it links directly (brev_link_items),
#                                         each item evaluated as the build
#                                         links it: a name composed by a
#                                         generator expression or taken from
#                                         a property among them
#   <target> floor <floor>                its floor (cmake/BrevFloors.cmake), if any
#   <target> test program|code            test code: a test program, or what
#                                         brev_test_code() marks
#
# one line each, the fields separated by tabs. Each include folder is given as
# the build will use it: generator expressions evaluated (a folder given only
# for the build or one configuration, another target's folders), though not
# yet normalised. The file is written last of all (brev_call_last), so that
# it holds every target and link, wherever a check asks for it.

include_guard(GLOBAL)
include(BrevTargetGraph)
include(BrevFloors)
# The checks that read the facts are Python scripts; found once, as finding
# the interpreter runs it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(brev_target_facts out)
  set(facts "${CMAKE_BINARY_DIR}/target_facts.tsv")
  get_property(scheduled GLOBAL PROPERTY BREV_TARGET_FACTS_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY BREV_TARGET_FACTS_SCHEDULED TRUE)
    brev_call_last(_brev_write_target_facts)
  endif()
  set(${out} "${facts}" PARENT_SCOPE)
endfunction()

# brev_call_last(<function>): calls <function> once the top folder's code and
# every call deferred to its end (cmake_language(DEFER), however nested) have
# run, so that it reads the targets and links CMake generates the build from:
# a target or a link that a deferred call adds comes before it. The calls
# deferred so wait for the others, not for each other.
function(brev_call_last function)
  # A deferred call's arguments are read as it runs: the name goes in as text.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] ID brev_last_${function}
    CALL _brev_call_last [[${function}]])")
endfunction()

function(_brev_call_last function)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" GET_CALL_IDS pending)
  list(FILTER pending EXCLUDE REGEX "^brev_last_")
  if(pending)
    brev_call_last("${function}")
  else()
    cmake_language(CALL "${function}")
  endif()
endfunction()

# brev_compile_commands(<out>): in <out> the compile commands the build
# writes (what each compile is given), which the checks read beside the facts.
function(brev_compile_commands out)
  if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
    message(FATAL_ERROR "The build's checks read the compile commands: "
      "set CMAKE_EXPORT_COMPILE_COMMANDS before the first target")
  endif()
  set(${out} "${CMAKE_BINARY_DIR}/compile_commands.json" PARENT_SCOPE)
endfunction()

# The folders of <target>'s own sources (and headers it lists), as a list in
# <out>.
function(_brev_source_folders target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()  # objects of another target, not a source
    endif()
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_filename_component(folder "${source}" DIRECTORY)
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# In <out>, for the facts file, the items <target> links, tab-separated, as a
# generator expression that evaluates each as the build does. The
# expressions that evaluate only where the link is made ($<LINK_ONLY:…>,
# $<LINK_LIBRARY:feature,…>, $<LINK_GROUP:feature,…>) are read as what they
# wrap, and a property of the target that links ($<TARGET_PROPERTY:prop>)
# as one of <target>.
function(_brev_evaluated_links target out)
  brev_link_items(${target} items)
  list(TRANSFORM items REPLACE "\\$<LINK_ONLY:" "$<1:")
  list(TRANSFORM items REPLACE "\\$<TARGET_PROPERTY:([^,>]*)>" "$<TARGET_PROPERTY:${target},\\1>")
  list(TRANSFORM items REPLACE "\\$<LINK_(LIBRARY|GROUP):[^,>]*," "$<1:")
  list(JOIN items "\t" items)
  set(${out} "$<TARGET_GENEX_EVAL:${target},${items}>" PARENT_SCOPE)
endfunction()

function(_brev_write_target_facts)
  set(facts "${CMAKE_BINARY_DIR}/target_facts.tsv")
  brev_targets_under("${CMAKE_SOURCE_DIR}" targets)
  set(tab "\t")
  set(lines "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    string(APPEND lines "${target}${tab}kind${tab}${type}\n"
      "${target}${tab}source_dir${tab}${source_dir}\n"
      "${target}${tab}binary_dir${tab}${binary_dir}\n")
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      string(APPEND lines "${target}${tab}file${tab}$<TARGET_FILE:${target}>\n")
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      _brev_source_folders(${target} folders)
      list(JOIN folders "${tab}" folders)
      string(APPEND lines "${target}${tab}objects${tab}$<JOIN:$<TARGET_OBJECTS:${target}>,${tab}>\n"
        "${target}${tab}source_folders${tab}${folders}\n")
    endif()
    # A folder the target names itself is its own; one it takes from another
    # target's property shows that target's headers.
    get_target_property(entries ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set(own "")
    set(others "")
    foreach(entry IN LISTS entries)
      if(entry MATCHES "\\$<TARGET_PROPERTY:")
        list(APPEND others "${entry}")
      elseif(entry)
        list(APPEND own "${entry}")
      endif()
    endforeach()
    string(APPEND lines "${target}${tab}shows${tab}$<JOIN:${own},${tab}>\n"
      "${target}${tab}reshows${tab}$<JOIN:${others},${tab}>\n")
    _brev_evaluated_links(${target} links)
    string(APPEND lines "${target}${tab}links${tab}${links}\n")
    if(type MATCHES "_LIBRARY$")
      brev_stands_on(${target} below)
      list(JOIN below "${tab}" below)
      string(APPEND lines "${target}${tab}stands_on${tab}${below}\n")
    endif()
    brev_floor_of(${target} floor)
    if(floor)
      string(APPEND lines "${target}${tab}floor${tab}${floor}\n")
    endif()
    brev_test_kind(${target} test)
    if(test)
      string(APPEND lines "${target}${tab}test${tab}${test}\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT "${facts}" CONTENT "${lines}")
endfunction()
