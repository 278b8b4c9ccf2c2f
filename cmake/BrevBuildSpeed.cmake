# Shorter builds, with no change to what is built:
#
# - A faster linker (BREV_LINKER, lld when the compiler can use it).
# - Unity batches: the sources of each target are compiled several to one
#   compiler run (CMake's UNITY_BUILD, on for every target unless
#   -DCMAKE_UNITY_BUILD=OFF). A target whose sources share file-scope names
#   is listed in BREV_UNITY_SEPARATE_SOURCES below, a single source in
#   BREV_SOURCES_KEPT_APART; a source with COMPILE_OPTIONS of its own is left
#   out by CMake itself.
# - Precompiled outside headers: the standard library, Qt and GoogleTest
#   headers that most sources include are parsed once for each kind of target
#   (brev_precompile_outside_headers) and the precompiled header is shared
#   between targets compiled alike (REUSE_FROM). -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
#   switches it off; a source marked SKIP_PRECOMPILE_HEADERS goes without.
#
# A precompiled header is used only with the flags it was made with: GCC warns
# (-Winvalid-pch, which CMake adds) and parses the headers itself when they
# differ, so a target whose flags stray from its kind's is left without one.

if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# LLVM's linker where the compiler can use it: the same programs and libraries,
# linked in a fraction of the time the default linker takes over the tests'
# debug information. -DBREV_LINKER= (empty) keeps the compiler's default.
include(CheckLinkerFlag)
if(NOT DEFINED BREV_LINKER)
  check_linker_flag(CXX -fuse-ld=lld brev_has_lld)
  if(brev_has_lld)
    set(brev_default_linker lld)
  else()
    set(brev_default_linker "")
  endif()
  set(BREV_LINKER "${brev_default_linker}" CACHE STRING "Linker the compiler uses (-fuse-ld=...); empty: its default")
endif()
if(BREV_LINKER)
  add_link_options(-fuse-ld=${BREV_LINKER})
endif()

# Header names, each included as <name>.
set(BREV_PCH_STANDARD
  algorithm array chrono cstdint cstdio cstdlib cstring filesystem fstream functional
  map memory mutex optional set sstream stdexcept string string_view thread
  unordered_map utility vector)
set(BREV_PCH_QT_CORE QByteArray QCoreApplication QObject QPointer QString QStringList QTimer
  QVariant)
set(BREV_PCH_QT_GUI ${BREV_PCH_QT_CORE} QColor QFont QFontMetrics QImage QPainter QPixmap)
set(BREV_PCH_QT_WIDGETS ${BREV_PCH_QT_GUI} QAbstractItemView QApplication QComboBox QLabel QLineEdit
  QListWidget QMainWindow QMdiArea QMdiSubWindow QMenu QMenuBar QMessageBox QPushButton
  QScrollBar QStyle QTreeWidget QWidget)
set(BREV_PCH_TESTS gtest/gtest.h gmock/gmock.h)

# Outside packages, found in a folder, whose usage requirements carry compile
# options or definitions (gmime: glib's _LARGEFILE64_SOURCE and -pthread).
set(BREV_PCH_UNFIT_PACKAGES PkgConfig::GMIME)

# Every target whose usage requirements reach <target>'s sources: its direct
# links and, through them, their interface links (link-only ones pass no
# headers or definitions and are skipped).
function(brev_usage_reach target out)
  get_property(known GLOBAL PROPERTY BREV_USAGE_REACH_${target} SET)
  if(known)
    get_property(reach GLOBAL PROPERTY BREV_USAGE_REACH_${target})
    set(${out} ${reach} PARENT_SCOPE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(reach)
  foreach(link IN LISTS links)
    if(link MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    if(NOT TARGET ${link})
      # An outside package's target seen in its folder only: named, not followed.
      if(link MATCHES "::")
        list(APPEND reach ${link})
      endif()
      continue()
    endif()
    get_target_property(aliased ${link} ALIASED_TARGET)
    if(aliased)
      set(link ${aliased})
    endif()
    list(APPEND reach ${link})
    brev_usage_reach(${link} more)
    list(APPEND reach ${more})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY BREV_USAGE_REACH_${target} ${reach})
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# The kind of a target for its precompiled header: how it is compiled
# (position-independent library code or a program), the highest Qt module its
# sources see, and whether they see GoogleTest. Empty when the target is
# better left without: no C++ sources, or flags of its own that a shared
# header would not match (symbol visibility, options beyond warnings).
function(brev_pch_kind target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(code program)
  elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
    set(code library)
  else()
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(sources ${target} SOURCES)
  if(imported OR NOT sources)
    return()
  endif()
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  if(NOT sources)
    return()
  endif()
  foreach(property CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN PRECOMPILE_HEADERS
                   PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(value ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(common DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  if(options)
    foreach(option IN LISTS options)
      if(NOT option IN_LIST common AND NOT option MATCHES "^-W")
        return()
      endif()
    endforeach()
  endif()

  brev_usage_reach(${target} reach)
  if(Qt6::Widgets IN_LIST reach)
    set(qt widgets)
  elseif(Qt6::Gui IN_LIST reach)
    set(qt gui)
  elseif(Qt6::Core IN_LIST reach)
    set(qt core)
  else()
    set(qt none)
  endif()
  set(gtest "")
  if(GTest::gtest IN_LIST reach OR GTest::gmock IN_LIST reach)
    set(gtest _tests)
  endif()
  # Outside packages that bring options or definitions of their own (the C
  # library's feature macros, -pthread): a header made without them does not
  # fit. A folder's pkg-config targets cannot be read from here, hence the list.
  foreach(link IN LISTS reach)
    if(link IN_LIST BREV_PCH_UNFIT_PACKAGES)
      return()
    endif()
    if(TARGET ${link} AND NOT link MATCHES "^(Qt6|GTest)::")
      get_target_property(imported ${link} IMPORTED)
      get_target_property(link_options ${link} INTERFACE_COMPILE_OPTIONS)
      get_target_property(link_definitions ${link} INTERFACE_COMPILE_DEFINITIONS)
      if(imported AND (link_options OR link_definitions))
        return()
      endif()
    endif()
  endforeach()
  set(${out} ${code}_qt_${qt}${gtest} PARENT_SCOPE)
endfunction()

# The target that makes the precompiled header of one kind: compiled as that
# kind's targets are, from an empty source (a program needs its main).
function(brev_pch_maker kind out)
  set(maker brev_pch_${kind})
  set(${out} ${maker} PARENT_SCOPE)
  if(TARGET ${maker})
    return()
  endif()
  string(REGEX MATCH "^(library|program)_qt_([a-z]+)(_tests)?$" parsed ${kind})
  set(code ${CMAKE_MATCH_1})
  set(qt ${CMAKE_MATCH_2})
  set(tests ${CMAKE_MATCH_3})
  # A C source as well: CMake asks the maker for a header of each language
  # that a target sharing it compiles (C is left without, see below).
  set(folder ${CMAKE_BINARY_DIR}/pch)
  file(CONFIGURE OUTPUT ${folder}/empty.c CONTENT "\n")
  if(code STREQUAL "program")
    file(CONFIGURE OUTPUT ${folder}/main.cpp CONTENT "int main() { return 0; }\n")
    add_executable(${maker} EXCLUDE_FROM_ALL ${folder}/main.cpp ${folder}/empty.c)
    # Away from bin/, which the installation copies.
    set_target_properties(${maker} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  else()
    file(CONFIGURE OUTPUT ${folder}/empty.cpp CONTENT "\n")
    add_library(${maker} OBJECT EXCLUDE_FROM_ALL ${folder}/empty.cpp ${folder}/empty.c)
  endif()
  set_target_properties(${maker} PROPERTIES UNITY_BUILD OFF)
  set(headers ${BREV_PCH_STANDARD})
  if(qt STREQUAL "widgets")
    list(APPEND headers ${BREV_PCH_QT_WIDGETS})
    target_link_libraries(${maker} PRIVATE Qt6::Widgets)
  elseif(qt STREQUAL "gui")
    list(APPEND headers ${BREV_PCH_QT_GUI})
    target_link_libraries(${maker} PRIVATE Qt6::Gui)
  elseif(qt STREQUAL "core")
    list(APPEND headers ${BREV_PCH_QT_CORE})
    target_link_libraries(${maker} PRIVATE Qt6::Core)
  endif()
  if(tests)
    list(APPEND headers ${BREV_PCH_TESTS})
    target_link_libraries(${maker} PRIVATE GTest::gtest GTest::gmock)
  endif()
  # C sources of a target (version blocks) go without.
  list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
  target_precompile_headers(${maker} PRIVATE ${headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
endfunction()

# brev_precompile_outside_headers()
# Gives every C++ target the precompiled header of its kind. Call it once
# every folder and target has been added.
function(brev_precompile_outside_headers)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  # The folders find Qt for themselves; its targets are seen here only when
  # found here too.
  find_package(Qt6 6.4 QUIET COMPONENTS Widgets)
  brev_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    brev_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    brev_pch_maker(${kind} maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
    # The header is C++ alone; a source compiled with options of its own
    # would not match it.
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      if(options OR source MATCHES "\\.c$")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Targets whose sources define helpers or constants of the same name at file
# scope, each in its own anonymous namespace: one batch would hold two of
# them, so these are compiled one source at a time. A target added here needs
# no change in its folder.
set(BREV_UNITY_SEPARATE_SOURCES
  brevforms brevrecordio brevcore brevdetails brevlookups brevlookupforms brevresults brevresultwalk
  brevwordsearch brevattachments brevfulltextforms brevworkflowforms brevsearchapp
  ombrel_frame ombrel_readers ombrel_query ombrel_api)

# Sources where GCC 12's bounds check of std::string's operator+ (a known
# false -Warray-bounds) fires once the code around them grows: a batch or the
# precompiled header inlines more into them. Each is "<target> <source> <what
# it goes without>", the source relative to the top folder.
set(BREV_SOURCES_KEPT_APART
  "brevformcontrol platform/formcontrol/src/test_control.cpp SKIP_UNITY_BUILD_INCLUSION"
  "doccontrol_test platform/doccontrol/tests/document_text_test.cpp SKIP_PRECOMPILE_HEADERS")

# brev_compile_sources_separately()
# Leaves the targets and sources above out of the unity batches (and the
# precompiled header where named). Call it once every folder and target has
# been added.
function(brev_compile_sources_separately)
  foreach(target IN LISTS BREV_UNITY_SEPARATE_SOURCES)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  foreach(entry IN LISTS BREV_SOURCES_KEPT_APART)
    separate_arguments(entry)
    list(GET entry 0 target)
    list(GET entry 1 source)
    list(GET entry 2 property)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
        PROPERTIES ${property} ON)
    endif()
  endforeach()
endfunction()
