// The engine's one loader of outside libraries: a library the engine names
// "NAME.DLL" is the shared object libname.so in the engine folder (the folder
// given to Init_Instance), its entry points bound by name.
#pragma once

#include <string>

namespace brev::engine {

// The engine library's own module handle, as modules that bind the engine's
// exports by name are given it (the program itself when the engine is linked
// into it).
void* Engine_Module_Handle();

// The host path of the shared object that stands for a library name, in the
// engine folder or in a subfolder of it, given with its closing backslash.
std::string Outside_Library_File(const std::string& dll_name, const std::string& subfolder = {});

class Outside_Library {
 public:
  Outside_Library() = default;
  Outside_Library(const Outside_Library&) = delete;
  Outside_Library& operator=(const Outside_Library&) = delete;
  ~Outside_Library() { Unload(); }

  // False when the file is missing or cannot be loaded.
  bool Load(const std::string& dll_name);
  // From the subfolder when the library lies there, else from the engine folder.
  bool Load_From_Subfolder(const std::string& subfolder, const std::string& dll_name);
  bool Loaded() const { return handle_ != nullptr; }
  // The entry point, or nullptr when the library lacks it.
  void* Entry(const char* name) const;
  // The entry point as a function of type F; `missing` (the replacement that
  // reports the missing function) when the library lacks it.
  template <class F>
  F Entry_As(const char* name, F missing = nullptr) const {
    void* entry = Entry(name);
    return entry != nullptr ? reinterpret_cast<F>(entry) : missing;
  }
  void Unload();

 private:
  void* handle_ = nullptr;
};

}  // namespace brev::engine
