# Runs cmake/check-seams-by-name.py over the object of one file of
# seam_forms/, made at one optimisation level, with nothing allowed, and
# fails unless what it says holds EXPECT (a pattern) at a line of the file
# marked "// the lookup"; EXPECT "" means the check passes the file.
#
#   cmake -DCASE=<file's name> -DEXPECT=<pattern> -DOBJECTS=<objects, ":" between>
#         -DBUILD=<build folder> -DCHECK=<script> -DPYTHON=<python> -P check-seams-by-name.cmake
#
# CASE "stale" reads opens_module.cpp's object, as the object of the
# engine's outside_library.cpp, as the whole of a build (a
# compile_commands.json of its own in BUILD) with the tree's lists: the
# entries of that source and of the headers are named.
set(form ${CASE})
if(CASE STREQUAL "stale")
  set(form opens_module)
endif()
string(REPLACE ":" ";" objects "${OBJECTS}")
list(FILTER objects INCLUDE REGEX "/${form}\\.cpp\\.o$")
list(LENGTH objects count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no object of seam_forms/${form}.cpp among ${OBJECTS}")
endif()
if(CASE STREQUAL "stale")
  file(REMOVE_RECURSE ${BUILD})
  file(WRITE ${BUILD}/compile_commands.json "[{\"directory\": \"${BUILD}\", \"command\": \"c++ -c\", \
\"file\": \"${CMAKE_CURRENT_LIST_DIR}/../../engine/frame/outside_library.cpp\", \"output\": \"${objects}\"}]")
  execute_process(COMMAND ${PYTHON} ${CHECK} ${BUILD} RESULT_VARIABLE refused OUTPUT_VARIABLE said ERROR_VARIABLE said)
  message("${said}")
  if(NOT refused EQUAL 1 OR NOT said MATCHES "names no lookup by name:\n  engine/frame/outside_library\\.cpp: in ALLOWED, but"
     OR NOT said MATCHES "\n  engine/frame/outside_library\\.cpp: in LOADERS, but"
     OR NOT said MATCHES "\n  engine/api/tests/ombrel_library\\.h: in LOADERS, but"
     OR said MATCHES "plugin_loader")
    message(FATAL_ERROR "the stale entries of the tree's lists are not named")
  endif()
  return()
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${BUILD} --objects ${objects}
  RESULT_VARIABLE refused OUTPUT_VARIABLE said ERROR_VARIABLE said)
message("${said}")
if(EXPECT STREQUAL "")
  if(NOT refused EQUAL 0)
    message(FATAL_ERROR "seam_forms/${CASE}.cpp is refused, and looks nothing up by name")
  endif()
  return()
endif()
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/seam_forms/${CASE}.cpp lines)
set(number 0)
set(marked)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "// the lookup$")
    list(APPEND marked ${number})
  endif()
endforeach()
list(JOIN marked "|" marked)
if(NOT refused EQUAL 1 OR NOT said MATCHES "seam_forms/${CASE}\\.cpp:(${marked}): ${EXPECT}")
  message(FATAL_ERROR "seam_forms/${CASE}.cpp is not refused as ${EXPECT} at line ${marked}")
endif()
