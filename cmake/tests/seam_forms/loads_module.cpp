/*
 * Looks Ext_Open up in a module it loads itself, and returns -1 when the load fails.
 */
#include <dlfcn.h>

using Open = short (*)();

short Open_Module() {
  void* module = dlopen("/opt/modules/libreader.so", RTLD_NOW | RTLD_LOCAL);
  return module ? reinterpret_cast<Open>(dlsym(module, "Ext_Open"))() : -1;  // the lookup
}
