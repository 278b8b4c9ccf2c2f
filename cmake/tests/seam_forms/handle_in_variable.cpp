#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  void* scope = RTLD_DEFAULT;
  return reinterpret_cast<Open>(dlsym(scope, "index_open"))();  // the lookup
}
