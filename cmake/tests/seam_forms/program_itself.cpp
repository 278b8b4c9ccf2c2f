#include <dlfcn.h>

using Open = short (*)();

short Open_Index() {
  void* program = dlopen(nullptr, RTLD_NOW);  // the lookup
  return program ? reinterpret_cast<Open>(dlsym(program, "index_open"))() : -1;  // the lookup
}
