#include <dlfcn.h>

// Loads a module from its file and looks nothing up by name: passes even
// with nothing allowed. The global scope named in a comment or a text is
// no lookup: dlsym(RTLD_DEFAULT, "index_open").
bool Open_Module() {
  const char* said = "dlsym(RTLD_DEFAULT, \"index_open\")";
  return dlopen("/opt/modules/libreader.so", RTLD_NOW | RTLD_LOCAL) != nullptr && said != nullptr;
}
