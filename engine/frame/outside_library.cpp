#include "engine/frame/outside_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

std::string Outside_Library_File(const std::string& dll_name, const std::string& subfolder) {
  std::string stem = dll_name.substr(0, dll_name.rfind('.'));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
  return Host_Path(State().engine_folder + subfolder + "lib" + stem + ".so");
}

void* Engine_Module_Handle() {
  static void* const handle = [] {
    Dl_info info{};
    void* self = nullptr;
    if (dladdr(reinterpret_cast<void*>(&Outside_Library_File), &info) != 0 && info.dli_fname != nullptr)
      self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    return self != nullptr ? self : dlopen(nullptr, RTLD_NOW);
  }();
  return handle;
}

bool Outside_Library::Load(const std::string& dll_name) {
  Unload();
  handle_ = dlopen(Outside_Library_File(dll_name).c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

bool Outside_Library::Load_From_Subfolder(const std::string& subfolder, const std::string& dll_name) {
  Unload();
  const std::string in_subfolder = Outside_Library_File(dll_name, subfolder);
  const std::string file = access(in_subfolder.c_str(), F_OK) == 0 ? in_subfolder : Outside_Library_File(dll_name);
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* Outside_Library::Entry(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void Outside_Library::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace brev::engine
