// The engine's one loader of outside libraries: a library the engine names
// "NAME.DLL" is the shared object libname.so in the engine folder (the folder
// given to Init_Instance), its entry points bound by name.
#pragma once

#include <string>

namespace brev::engine {

// The host path of the shared object that stands for a library name.
std::string Outside_Library_File(const std::string& dll_name);

class Outside_Library {
 public:
  Outside_Library() = default;
  Outside_Library(const Outside_Library&) = delete;
  Outside_Library& operator=(const Outside_Library&) = delete;
  ~Outside_Library() { Unload(); }

  // False when the file is missing or cannot be loaded.
  bool Load(const std::string& dll_name);
  bool Loaded() const { return handle_ != nullptr; }
  // The entry point, or nullptr when the library lacks it.
  void* Entry(const char* name) const;
  void Unload();

 private:
  void* handle_ = nullptr;
};

}  // namespace brev::engine
