/*
 * Looks index_open up in the global scope by naming RTLD_DEFAULT directly.
 */
#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  return reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "index_open"))();  // the lookup
}
