/*
 * Looks index_open up in the objects after this one, in a call split over two lines.
 */
#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  return reinterpret_cast<Open>(dlsym(  // the lookup
      RTLD_NEXT, "index_open"))();
}
