/*
 * Passes dlsym a null handle held in a variable, so the call does not show it.
 */
#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  void* scope = nullptr;
  return reinterpret_cast<Open>(dlsym(scope, "index_open"))();  // the lookup
}
