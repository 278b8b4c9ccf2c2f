/*
 * Puts both the null handle and the dlsym call behind macros, so only expansion shows the lookup.
 */
#include <dlfcn.h>

#define PROGRAM_SCOPE ((void*)0)
#define LOOK_UP(name) dlsym(PROGRAM_SCOPE, name)

using Open = short (*)();

short Open_Index() {
  return reinterpret_cast<Open>(LOOK_UP("index_open"))();  // the lookup
}
