# Runs cmake/check-seams-by-name.py over a scratch tree of one library
# source, which looks a call up as CASE says, and prints what it said:
#
#   cmake -DCASE=<case> -DSCRATCH=<folder> -DCHECK=<script> -DPYTHON=<python> -P check-seams-by-name.cmake
#
# "none" loads a module from its file and names the global scope only in a
# comment and a text; "stale" reads the scratch tree with the tree's own
# list of what is allowed, none of whose files it holds.
set(header [=[#include <dlfcn.h>
using Open = short (*)();
]=])
if(CASE STREQUAL "none")
  set(body [=[// Never dlsym(RTLD_DEFAULT, ...): the module is loaded from its file.
short Open_Module() {
  void* module = dlopen("/opt/modules/libreader.so", RTLD_NOW | RTLD_LOCAL);
  const char* said = "dlsym(RTLD_DEFAULT, \"index_open\")";
  return module && said ? reinterpret_cast<Open>(dlsym(module, "Ext_Open"))() : -1;
}
]=])
elseif(CASE STREQUAL "global_scope")
  set(body [=[short Open_Index() { return reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "index_open"))(); }
]=])
elseif(CASE STREQUAL "next")
  set(body [=[short Open_Index() { return reinterpret_cast<Open>(dlsym(
    RTLD_NEXT, "index_open"))(); }
]=])
elseif(CASE STREQUAL "null_handle")
  set(body [=[short Open_Index() { return reinterpret_cast<Open>(dlsym( (void*) 0, "index_open"))(); }
]=])
elseif(CASE STREQUAL "program_itself" OR CASE STREQUAL "stale")
  set(body [=[short Open_Index() { return reinterpret_cast<Open>(dlsym(dlopen(nullptr, RTLD_NOW), "index_open"))(); }
]=])
else()
  message(FATAL_ERROR "no case ${CASE}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/core/src/index_calls.cpp "${header}${body}")
set(allow --allow-none)
if(CASE STREQUAL "stale")
  set(allow)
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${SCRATCH} ${allow} RESULT_VARIABLE refused OUTPUT_VARIABLE said)
message("${said}")
if(refused)
  message(FATAL_ERROR "refused")
endif()
