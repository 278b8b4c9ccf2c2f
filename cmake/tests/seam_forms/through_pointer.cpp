#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  auto* look_up = &dlsym;  // the lookup
  return reinterpret_cast<Open>(look_up(nullptr, "index_open"))();  // the lookup
}
