/*
 * Looks index_open up through a null handle, spelled as a cast zero integer.
 */
#include <dlfcn.h>

#include <cstdint>

using Open = short (*)();

short Open_Index() {
  return reinterpret_cast<Open>(dlsym(reinterpret_cast<void*>(std::uintptr_t{0}), "index_open"))();  // the lookup
}
