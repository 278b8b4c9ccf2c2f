# Shorter builds, with no change to what is built:
#
# - The compiler cache (ccache, when it is installed).
# - Line tables only as the debug information of RelWithDebInfo builds
#   (BREV_DEBUG_INFO).
# - A faster linker (BREV_LINKER, lld when the compiler can use it).
# - Unity batches: the sources of each target are compiled several to one
#   compiler run (CMake's UNITY_BUILD, on for every target unless
#   -DCMAKE_UNITY_BUILD=OFF). A target whose sources share file-scope names
#   is listed in BREV_UNITY_SEPARATE_SOURCES below, a single source in
#   BREV_SOURCES_KEPT_APART; a source with COMPILE_OPTIONS of its own is left
#   out by CMake itself.
#
# No precompiled headers: at -O2 a source's time goes to code generation, not
# to parsing the standard library and Qt headers, and a shared header saved
# nothing measurable while its making held up the start of every build.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# RelWithDebInfo (the default) keeps line tables only: every backtrace and
# sanitizer report still names its lines, and compiling and linking take far
# less than with the full information. -DBREV_DEBUG_INFO=-g gives a debugger
# the variables too.
set(BREV_DEBUG_INFO -g1 CACHE STRING "Debug information of RelWithDebInfo builds (-g1: line tables; -g: full)")
add_compile_options($<$<CONFIG:RelWithDebInfo>:${BREV_DEBUG_INFO}>)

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

# Targets whose sources define helpers or constants of the same name at file
# scope, each in its own anonymous namespace: one batch would hold two of
# them, so these are compiled one source at a time. A target added here needs
# no change in its folder.
set(BREV_UNITY_SEPARATE_SOURCES
  version_control_test attachment_windows_test extmeta_bench)

# Sources where GCC 12's bounds check of std::string's operator+ (a known
# false -Warray-bounds) fires once a batch inlines more into them: compiled
# on their own. Each is "<target> <source>", the source relative to the top
# folder.
set(BREV_SOURCES_KEPT_APART
  "brevformcontrol platform/formcontrol/src/test_control.cpp")

# brev_set_up_unity_batches()
# Leaves the targets and sources above out of the unity batches, and keeps
# the batches free of a warning they alone cause. Call it once every folder
# and target has been added.
function(brev_set_up_unity_batches)
  foreach(target IN LISTS BREV_UNITY_SEPARATE_SOURCES)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  foreach(entry IN LISTS BREV_SOURCES_KEPT_APART)
    separate_arguments(entry)
    list(GET entry 0 target)
    list(GET entry 1 source)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # A batch includes its sources, so GCC takes each for a header and warns of
  # every test fixture in an anonymous namespace that a TEST_F derives from
  # (-Wsubobject-linkage, meant for a header's types). Compiled one source at
  # a time, as without unity batches, the same code draws no warning.
  brev_collect_targets(${CMAKE_SOURCE_DIR} all)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE
        $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endfunction()
